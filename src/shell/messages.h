#pragma once
// The few things the program tells the user.

#include "settings/text_file.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace venbrook {

// What the user is told when saving what to the file at path failed: what
// could not be saved and why, in the system's own words where it gave them.
QString saveFailedText(const QString &what, const QString &path, const WriteResult &result);

// Tells the user that saving failed, in a small message box over window.
void tellSaveFailed(QWidget *window, const QString &what, const QString &path,
                    const WriteResult &result);

// A save that failed: what was not saved, to which file, and why.
struct FailedSave
{
    QString what;
    QString path;
    WriteResult result;
};
// Empty when the save succeeded.
using SaveOutcome = std::optional<FailedSave>;

// Saving what to the file at path gave result.
SaveOutcome saveOutcome(const QString &what, const QString &path, const WriteResult &result);

// True when outcome is a save that succeeded. A failed one is told over
// window, whose caller then stays as it is, so the user can try again and
// nothing typed or chosen is lost.
bool savedOrTold(QWidget *window, const SaveOutcome &outcome);

// Asks, in a message box over window, question; true when the user answers
// with yes (the button's caption, "&" marking its key). Return, Escape and
// closing the box answer no, which leaves things as they are.
bool askToGoOn(QWidget *window, const QString &question, const QString &yes);

// What the user answers when work they typed or added would be dropped.
enum class UnsavedAnswer { Save, Discard, Cancel };

// Asks, in a message box over window, whether to save what (for example "the
// planner's entries") before it is dropped. Escape and closing the box answer Cancel.
UnsavedAnswer askToSaveUnsaved(QWidget *window, const QString &what);

// Asks text in a message box over window, with two answers: accept (the
// default, Return) and reject (Escape, or closing the box). True for accept.
bool askTwoWays(QWidget *window, const QString &text, const QString &accept, const QString &reject);

// The question's text for what.
QString unsavedQuestionText(const QString &what);

// Tests replace the message box: the hook receives the text instead.
using MessageHook = std::function<void(const QString &text)>;
void setMessageHookForTesting(MessageHook hook);

// Tests answer askToGoOn: the hook receives the question and gives the answer.
using GoOnHook = std::function<bool(const QString &question)>;
void setGoOnHookForTesting(GoOnHook hook);

// Tests answer the question: the hook receives its text and gives the answer.
using QuestionHook = std::function<UnsavedAnswer(const QString &text)>;
void setQuestionHookForTesting(QuestionHook hook);

// Tests answer a two-way question: the hook receives its text and gives
// true for its first answer.
using TwoWayHook = std::function<bool(const QString &text)>;
void setTwoWayHookForTesting(TwoWayHook hook);

} // namespace venbrook
