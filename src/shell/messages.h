#pragma once
// The few things the program tells the user.

#include "settings/text_file.h"

#include <QString>

#include <functional>

class QWidget;

namespace venbrook {

// What the user is told when saving what to the file at path failed: what
// could not be saved and why, in the system's own words where it gave them.
QString saveFailedText(const QString &what, const QString &path, const WriteResult &result);

// Tells the user that saving failed, in a small message box over window.
void tellSaveFailed(QWidget *window, const QString &what, const QString &path,
                    const WriteResult &result);

// Tests replace the message box: the hook receives the text instead.
using MessageHook = std::function<void(const QString &text)>;
void setMessageHookForTesting(MessageHook hook);

} // namespace venbrook
