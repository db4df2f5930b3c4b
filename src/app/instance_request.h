#pragma once
// What a later start asks of the running program, and its answer, as the one
// short line each that they exchange. The line is the same over any
// transport (a Unix socket, a Windows named pipe): fields are separated by
// tabs, a backslash or a tab inside a field is escaped ("\\", "\t"), and
// the line ends with a line feed.
//
//   show\n                                  bring the bar forward (answered "shown")
//   quick-start\t2\n
//   add-entry\t12/24/26\tGift\tWrap it\n    answered "done\t<what was done>\n"
//                                           or "refused\t<why>\n"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace venbrook::start {

struct Request
{
    enum class Command {
        Show,       // bring the bar forward: what a plain second start asks
        Planner,    // open the planner
        News,       // open Web News
        Music,      // open the music player
        PlayPause,  // the music player plays, or pauses while it plays
        Next,       // the music player's next file
        Previous,   // the music player's previous file
        Stop,       // the music player stops
        QuickStart, // launch a quick-start slot: fields {"1".."4"}
        AddEntry,   // add a planner entry and save it: fields {date, name[, description]}
    };
    Command command = Command::Show;
    QStringList fields;

    friend bool operator==(const Request &, const Request &) = default;
};

// The longest request line, its line end included: room for a name and a
// description each as long as one command-line argument may be (128 KiB on
// Linux). The running program reads no more than this of any client.
inline constexpr qsizetype kMaxRequestBytes = 256 * 1024;

// Why the running program could not carry out request, in one line; the
// empty text when it can. A field the planner cannot store (a line break),
// a date longer than the add-date window takes, a slot other than 1 to 4, a
// wrong number of fields, or a line longer than kMaxRequestBytes.
QString requestError(const Request &request);

// The line for request. Only for a request without requestError().
QByteArray encodeRequest(const Request &request);

// A request line as a client sent it, line feed included. Anything but a
// well-formed line of a known command with fields requestError() accepts
// gives an error: one line saying what is wrong.
struct ParsedRequest
{
    Request request;
    QString error; // empty when the line is a request to carry out
};
ParsedRequest parseRequest(const QByteArray &line);

// The running program's answer: carried out or refused, with one line to show.
struct Answer
{
    bool done = false;
    QString text;

    friend bool operator==(const Answer &, const Answer &) = default;
};

// The answer line ("shown\n" for Show, which says nothing more).
QByteArray encodeAnswer(const Request::Command command, const Answer &answer);

// An answer line; nothing when the line is no answer.
std::optional<Answer> parseAnswer(const QByteArray &line);

} // namespace venbrook::start
