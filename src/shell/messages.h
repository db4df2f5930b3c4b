#pragma once
// The few things the program tells the user.

#include <QString>

#include <functional>

class QWidget;

namespace venbrook {

// Tells the user that saving failed, in a small message box over window.
void tellSaveFailed(QWidget *window, const QString &what);

// Tests replace the message box: the hook receives the text instead.
using MessageHook = std::function<void(const QString &text)>;
void setMessageHookForTesting(MessageHook hook);

} // namespace venbrook
