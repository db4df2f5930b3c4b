#pragma once
// Line splitting, bounded reading and atomic writing shared by the settings and list files.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace venbrook {

// CR LF, LF and CR all end a line; a final line end adds no empty line.
QStringList splitLines(const QString &text);

// Largest settings file and plan file read. The plan file's bound holds
// hundreds of thousands of planner entries.
inline constexpr qint64 kMaxSettingsFileBytes = 1 << 20;
inline constexpr qint64 kMaxPlanFileBytes = 64 << 20;

// The outcome of a save: true when the file was replaced, otherwise why not.
struct WriteResult
{
    enum class Failure {
        None,
        Unstorable, // a line break in the value would add lines to the file
        TooLong,    // the value would read back cut (reason: which one, when not a path)
        Refused,    // the value would not do what it says (reason: why)
        Unreadable, // the existing file could not be read, so it was left alone
        System,     // the system refused a step of the write
    };
    Failure failure = Failure::None;
    QString reason; // the system's own words for Unreadable and System

    explicit operator bool() const { return failure == Failure::None; }
    static WriteResult failed(Failure failure, const QString &reason = {})
    {
        return WriteResult{failure, reason};
    }
};

// The whole file at path, read only when it is an ordinary file of at most
// maxBytes: a device, a pipe or a folder would never end or never fit.
struct ReadResult
{
    QByteArray bytes;
    bool exists = false; // false for a path with nothing at it, which reads as empty
    QString error;       // why an existing file could not be read; empty when it was

    bool readable() const { return error.isEmpty(); }
};
ReadResult readFileBounded(const QString &path, qint64 maxBytes);

// Why the existing file at path could not be read whole, or the empty text when
// it can (or when nothing is there). Checks without reading the contents.
QString unreadableReason(const QString &path, qint64 maxBytes);

// Replaces the file at path with bytes in one step, creating its folder, so a
// crash or a full disk leaves either the old file or the new one, never half.
// The new file is on disk (fsync, FlushFileBuffers) before it takes the old
// one's name.
WriteResult writeFileAtomically(const QString &path, const QByteArray &bytes);

// A refusal by the system that every later writeFileAtomically meets, for
// tests: a full disk or a failing disk cannot be had on every system, and a
// save's failure must read the same on all of them.
struct WriteFault
{
    enum class Step {
        Writing,    // the disk fills after writtenBytes of the new file
        SyncToDisk, // the system cannot put the written file on disk
    };
    Step step = Step::Writing;
    QString reason; // the system's words, as the save reports them
    qint64 writtenBytes = 0;
};
// Sets the fault, or with nothing lifts it.
void setWriteFault(const std::optional<WriteFault> &fault);

} // namespace venbrook
