/*
 * Builds the program's messages and questions and shows them as plain-text message boxes, kept on
 * top, over a given window. Each telling or asking function first checks its own test hook; when
 * that hook is set, it receives the text instead of a box being shown and, for a question, gives
 * the answer. saveOutcome turns a WriteResult into an optional failure, and savedOrTold tells that
 * failure once and reports whether the save succeeded.
 */
#include "shell/messages.h"

#include "settings/ini.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>

namespace venbrook {

namespace {
// Each hook lives in a function-local static, so it exists before its first use, and a test that
// sets it changes what every later call sees.
MessageHook &hook()
{
    static MessageHook h;
    return h;
}

QuestionHook &questionHook()
{
    static QuestionHook h;
    return h;
}

TwoWayHook &twoWayHook()
{
    static TwoWayHook h;
    return h;
}

GoOnHook &goOnHook()
{
    static GoOnHook h;
    return h;
}
} // namespace

// Setting an empty function brings the real box back, because each caller only tests whether the
// hook is set.
void setGoOnHookForTesting(GoOnHook h)
{
    goOnHook() = std::move(h);
}

void setMessageHookForTesting(MessageHook h)
{
    hook() = std::move(h);
}

void setQuestionHookForTesting(QuestionHook h)
{
    questionHook() = std::move(h);
}

void setTwoWayHookForTesting(TwoWayHook h)
{
    twoWayHook() = std::move(h);
}

QString saveFailedText(const QString &what, const QString &path, const WriteResult &result)
{
    using Failure = WriteResult::Failure;
    switch (result.failure) {
    case Failure::Unstorable:
        return QStringLiteral("Could not save %1: that name cannot be stored, because it holds "
                              "a line break.")
            .arg(what);
    case Failure::Refused:
        return QStringLiteral("Could not save %1: %2.").arg(what, result.reason);
    case Failure::TooLong:
        // A reason, when one is given, replaces the length message; kMaxIniValueLength is quoted
        // only when there is none.
        if (!result.reason.isEmpty())
            return QStringLiteral("Could not save %1: %2.").arg(what, result.reason);
        return QStringLiteral("Could not save %1: that path is longer than %2 characters, which "
                              "cannot be stored.")
            .arg(what)
            .arg(kMaxIniValueLength);
    case Failure::Unreadable:
        return QStringLiteral("Could not save %1: the file %2 could not be read (%3), so it was "
                              "left as it was.")
            .arg(what, QDir::toNativeSeparators(path), result.reason);
    // Both cases use the general text below, with the path and the system's reason.
    case Failure::System:
    case Failure::None:
        break;
    }
    // For example, with what "the notes" and path "a/b.txt" on Windows, this reads "Could not save
    // the notes to a\b.txt: " followed by the reason and a full stop.
    return QStringLiteral("Could not save %1 to %2: %3.")
        .arg(what, QDir::toNativeSeparators(path), result.reason);
}

SaveOutcome saveOutcome(const QString &what, const QString &path, const WriteResult &result)
{
    // A WriteResult that tests true is a success, which gives an empty outcome.
    if (result)
        return {};
    return FailedSave{what, path, result};
}

bool savedOrTold(QWidget *window, const SaveOutcome &outcome)
{
    if (!outcome)
        return true;
    tellSaveFailed(window, outcome->what, outcome->path, outcome->result);
    return false;
}

void tellSaveFailed(QWidget *window, const QString &what, const QString &path,
                    const WriteResult &result)
{
    const QString text = saveFailedText(what, path, result);
    if (hook()) {
        hook()(text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Venbrook"), text, QMessageBox::Ok,
                    window);
    // Plain text, so any markup characters in a path or a reason show as they were typed.
    box.setTextFormat(Qt::PlainText);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

bool askToGoOn(QWidget *window, const QString &question, const QString &yes)
{
    if (goOnHook())
        return goOnHook()(question);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Venbrook"), question,
                    QMessageBox::NoButton, window);
    box.setTextFormat(Qt::PlainText);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    QPushButton *goOn = box.addButton(yes, QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    // The "&" gives Cancel its own access key.
    cancel->setText(QStringLiteral("&Cancel"));
    // Nothing changes unless the user says so.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // Any answer other than the yes button, including Escape and closing the box, gives false.
    return box.clickedButton() == goOn;
}

QString unsavedQuestionText(const QString &what)
{
    QString text = QStringLiteral("%1 are not saved. Save them before closing?").arg(what);
    // Only the first character is upper-cased: "the planner's entries" becomes "The planner's
    // entries are not saved. Save them before closing?".
    text[0] = text[0].toUpper();
    return text;
}

UnsavedAnswer askToSaveUnsaved(QWidget *window, const QString &what)
{
    const QString text = unsavedQuestionText(what);
    if (questionHook())
        return questionHook()(text);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Venbrook"), text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, window);
    box.setTextFormat(Qt::PlainText);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // The same words on every desktop, each with a key of its own.
    box.button(QMessageBox::Save)->setText(QStringLiteral("&Save"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("&Discard"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("&Cancel"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    // exec returns the standard button that was pressed; anything other than Save or Discard, such
    // as closing the box, counts as Cancel.
    switch (box.exec()) {
    case QMessageBox::Save:
        return UnsavedAnswer::Save;
    case QMessageBox::Discard:
        return UnsavedAnswer::Discard;
    default:
        return UnsavedAnswer::Cancel;
    }
}

bool askTwoWays(QWidget *window, const QString &text, const QString &accept, const QString &reject)
{
    if (twoWayHook())
        return twoWayHook()(text);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Venbrook"), text, QMessageBox::NoButton,
                    window);
    box.setTextFormat(Qt::PlainText);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    QPushButton *yes = box.addButton(accept, QMessageBox::AcceptRole);
    QPushButton *no = box.addButton(reject, QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    // Return picks accept, the default; Escape and closing the box both give the reject button.
    return box.clickedButton() == yes;
}

} // namespace venbrook
