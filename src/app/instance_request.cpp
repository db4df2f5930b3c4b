/*
 * Encodes requests for the running program, and its answers, as single lines of tab-separated
 * fields ending in a line break, and checks and decodes them on the other side. A request line is
 * the command's name, then each field as UTF-8 with backslash and tab escaped. An answer line is
 * "shown", or "done" or "refused" followed by one text field. fieldsError gives both ends the same
 * rules: requestError uses it before sending, and parseRequest uses it again on what arrives.
 * kMaxRequestBytes bounds the encoded line on both sides.
 */
#include "app/instance_request.h"

#include "planner/planner_list.h"

#include <QStringDecoder>

#include <array>

namespace venbrook::start {

namespace {

using Command = Request::Command;

struct CommandName
{
    Command command;
    const char *name;
};

// The one mapping between commands and their names on the line; nameOf and commandNamed both
// search it, so encoding and parsing cannot disagree.
constexpr std::array<CommandName, 10> kCommandNames{{
    {Command::Show, "show"},
    {Command::Planner, "planner"},
    {Command::News, "news"},
    {Command::Music, "music"},
    {Command::PlayPause, "play-pause"},
    {Command::Next, "next"},
    {Command::Previous, "previous"},
    {Command::Stop, "stop"},
    {Command::QuickStart, "quick-start"},
    {Command::AddEntry, "add-entry"},
}};

const char *nameOf(Command command)
{
    for (const CommandName &c : kCommandNames)
        if (c.command == command)
            return c.name;
    return "";
}

std::optional<Command> commandNamed(const QByteArray &name)
{
    for (const CommandName &c : kCommandNames)
        if (name == c.name)
            return c.command;
    return std::nullopt;
}

QByteArray escaped(const QString &field)
{
    QByteArray out;
    const QByteArray utf8 = field.toUtf8();
    out.reserve(utf8.size());
    for (const char c : utf8) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

// The field's text; nothing for an escape other than "\\" and "\t", or bytes
// that are not UTF-8.
std::optional<QString> unescaped(const QByteArray &field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    // Example: "a\\" (a, then a lone backslash) ends mid-escape and is refused at the next check;
    // "\x" is refused as an unknown escape.
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            bytes += field[i];
            continue;
        }
        if (++i == field.size())
            return std::nullopt;
        if (field[i] == '\\')
            bytes += '\\';
        else if (field[i] == 't')
            bytes += '\t';
        else
            return std::nullopt;
    }
    // Stateless: a character cut off at the end is an error, not left for later.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Example: AddEntry with "12/24/26" and "Tea" gives "add-entry\t12/24/26\tTea\n"; no fields gives
// "show\n".
QByteArray joined(const QByteArray &head, const QStringList &fields)
{
    QByteArray line = head;
    for (const QString &field : fields)
        line += '\t' + escaped(field);
    return line + '\n';
}

bool holdsLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// Line breaks are refused rather than escaped, because an unescaped one would end the line early;
// a carriage return counts as one too.
QString fieldsError(const Request &request)
{
    const qsizetype count = request.fields.size();
    switch (request.command) {
    case Command::QuickStart: {
        const QString slot = request.fields.value(0);
        // Example: "10" fails on length and "0" fails on range; only a single character from '1'
        // to '4' passes.
        if (count != 1 || slot.size() != 1 || slot[0] < u'1' || slot[0] > u'4')
            return QStringLiteral("--quick-start takes a slot from 1 to 4, not '%1'.")
                .arg(request.fields.join(u' '));
        return {};
    }
    case Command::AddEntry: {
        if (count < 2 || count > 3)
            return QStringLiteral("--add-entry takes a date, a name and a description (which may "
                                  "be left out), not %1 arguments.")
                .arg(count);
        static const std::array<QString, 3> what{QStringLiteral("date"), QStringLiteral("name"),
                                                 QStringLiteral("description")};
        for (qsizetype i = 0; i < count; ++i)
            if (holdsLineBreak(request.fields[i]))
                return QStringLiteral("Could not add the entry: its %1 cannot be stored, because "
                                      "it holds a line break.")
                    .arg(what[size_t(i)]);
        if (request.fields[0].size() > planner::kDateChars)
            return QStringLiteral("Could not add the entry: the date '%1' is longer than the %2 "
                                  "characters the add-date window takes (MM/DD/YY and a time).")
                .arg(request.fields[0])
                .arg(planner::kDateChars);
        return {};
    }
    // Every other command, Show included, takes no fields at all.
    default:
        if (count != 0)
            return QStringLiteral("--%1 takes no argument.")
                .arg(QLatin1StringView(nameOf(request.command)));
        return {};
    }
}

} // namespace

QString requestError(const Request &request)
{
    if (QString error = fieldsError(request); !error.isEmpty())
        return error;
    // Measured on the encoded line, break included, so escapes count: a field of 100 tabs adds 201
    // bytes.
    const qsizetype bytes = joined(nameOf(request.command), request.fields).size();
    if (bytes > kMaxRequestBytes)
        return QStringLiteral("That is too long to hand to the running Venbrook: %1 bytes, at most "
                              "%2.")
            .arg(bytes)
            .arg(kMaxRequestBytes);
    return {};
}

QByteArray encodeRequest(const Request &request)
{
    return joined(nameOf(request.command), request.fields);
}

ParsedRequest parseRequest(const QByteArray &line)
{
    ParsedRequest parsed;
    // The size is checked before any scanning, so an oversized line is refused without being
    // split.
    if (line.size() > kMaxRequestBytes) {
        parsed.error = QStringLiteral("a request longer than %1 bytes").arg(kMaxRequestBytes);
        return parsed;
    }
    // Exactly one line break, and it must be the last byte.
    if (!line.endsWith('\n') || line.indexOf('\n') != line.size() - 1) {
        parsed.error = QStringLiteral("a request that is not one line");
        return parsed;
    }
    // split always yields at least one part, so first() exists even for an empty line, whose empty
    // name then fails the lookup.
    const QList<QByteArray> parts = line.chopped(1).split('\t');
    const std::optional<Command> command = commandNamed(parts.first());
    if (!command) {
        // Cut short: the name comes back in the answer, and a client may send anything.
        parsed.error = QStringLiteral("an unknown request '%1'")
                           .arg(QString::fromUtf8(parts.first().left(40)));
        return parsed;
    }
    parsed.request.command = *command;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const std::optional<QString> field = unescaped(parts[i]);
        if (!field) {
            parsed.error = QStringLiteral("a malformed request");
            return parsed;
        }
        parsed.request.fields.append(*field);
    }
    // An empty result means the request is good; a non-empty one still leaves the decoded command
    // and fields in place.
    parsed.error = fieldsError(parsed.request);
    return parsed;
}

QByteArray encodeAnswer(const Request::Command command, const Answer &answer)
{
    // A successful Show gets the bare "shown\n", which parseAnswer turns back into done with empty
    // text.
    if (command == Command::Show && answer.done)
        return "shown\n";
    // One line, whatever the text: a line break would end the answer early.
    QString text = answer.text;
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    // Example: refused with "No slot" gives "refused\tNo slot\n"; a tab in the text is escaped, so
    // it stays one field.
    return joined(answer.done ? "done" : "refused", {text});
}

std::optional<Answer> parseAnswer(const QByteArray &line)
{
    if (line == "shown\n")
        return Answer{true, {}};
    if (!line.endsWith('\n') || line.count('\n') != 1)
        return std::nullopt;
    const QList<QByteArray> parts = line.chopped(1).split('\t');
    // Exactly a status and one text field; a second unescaped tab makes three parts and is
    // refused.
    if (parts.size() != 2 || (parts[0] != "done" && parts[0] != "refused"))
        return std::nullopt;
    // The running program writes its text on one line; a carriage return is
    // no part of an answer.
    const std::optional<QString> text = unescaped(parts[1]);
    // A carriage return can only arrive through the escaped field text, which encodeAnswer never
    // writes, so one marks a foreign answer.
    if (!text || text->contains(u'\r'))
        return std::nullopt;
    return Answer{parts[0] == "done", *text};
}

} // namespace venbrook::start
