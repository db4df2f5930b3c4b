/*
 * Keeps the planner's entries in one flat list of lines and finds them through forEachNumberLine
 * alone, so renumber, entryCount, entryDateLines and findEntry all agree on which lines are number
 * lines. addEntry appends at the end, deleteEntry removes what findEntry names and then renumbers,
 * and the text helpers word the hint line.
 */
#include "planner/planner_list.h"

#include <algorithm>

namespace venbrook::planner {

namespace {

// Date, number, name, description and separator: the most lines a delete removes.
constexpr qsizetype kEntryLines = 5;

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool allDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isAsciiDigit);
}

// Calls visit(i) for each number line i that heads an entry, from the top,
// below index end. The name and description lines after a number line are
// the user's own text and are never taken for number lines.
template<typename Visit>
void forEachNumberLine(const QStringList &lines, qsizetype end, Visit visit)
{
    // Starts at 1 because a number line at index 0 has no date line above it.
    qsizetype i = 1;
    while (i < end) {
        if (isNumberLine(lines[i])) {
            visit(i);
            // Skips the entry's name and description; the scan resumes where the separator line
            // belongs.
            i += 3;
        } else {
            ++i;
        }
    }
}

} // namespace

QString dateText(QDate date)
{
    return date.toString(QStringLiteral("MM/dd/yy"));
}

QString numberLine(qsizetype entryNumber)
{
    return kNumberPrefix + QString::number(entryNumber);
}

QStringList entryLines(qsizetype entryNumber, const QString &date, const QString &name,
                       const QString &description)
{
    return {date, numberLine(entryNumber), name, description, kSeparator.toString()};
}

qsizetype addEntry(QStringList &lines, const QString &date, const QString &name,
                   const QString &description)
{
    // The number is the index the date line takes: appended to five lines it is 5, and its number
    // line reads "Delete #: 5".
    const qsizetype number = lines.size();
    lines.append(entryLines(number, date, name, description));
    return number;
}

bool isNumberLine(QStringView line)
{
    return line.startsWith(kNumberPrefix) && allDigits(line.sliced(kNumberPrefix.size()));
}

std::optional<qsizetype> parseEntryNumber(QStringView text)
{
    const QStringView digits = text.trimmed();
    if (!allDigits(digits))
        return std::nullopt;
    bool ok = false;
    // Fails on more digits than a 64-bit value holds, giving nothing.
    const qlonglong value = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return qsizetype(value);
}

std::optional<qsizetype> findEntry(const QStringList &lines, QStringView text)
{
    const std::optional<qsizetype> number = parseEntryNumber(text);
    // The number line at first + 1 has to exist, so the number must be below size - 1.
    if (!number || *number >= lines.size() - 1)
        return std::nullopt;
    const qsizetype first = *number;
    if (lines[first + 1] != numberLine(first))
        return std::nullopt;
    // It must be an entry's number line, not a name or description that reads like one.
    qsizetype last = -1;
    // The last number line the scan finds before first + 2 must be this one; if the scan passed
    // over it as a name or description, the text names no entry.
    forEachNumberLine(lines, first + 2, [&last](qsizetype i) { last = i; });
    if (last != first + 1)
        return std::nullopt;
    return first;
}

std::optional<Removal> deleteEntry(QStringList &lines, QStringView text)
{
    const std::optional<qsizetype> first = findEntry(lines, text);
    if (!first)
        return std::nullopt;
    // An entry cut short by the end of the list loses only the lines it has.
    const Removal removal{*first, std::min(kEntryLines, lines.size() - *first)};
    lines.remove(removal.first, removal.count);
    renumber(lines);
    return removal;
}

qsizetype renumber(QStringList &lines)
{
    qsizetype changed = 0;
    forEachNumberLine(lines, lines.size(), [&](qsizetype i) {
        QString wanted = numberLine(i - 1);
        if (lines[i] != wanted) {
            lines[i] = std::move(wanted);
            ++changed;
        }
    });
    return changed;
}

qsizetype entryCount(const QStringList &lines)
{
    qsizetype n = 0;
    forEachNumberLine(lines, lines.size(), [&n](qsizetype) { ++n; });
    return n;
}

QList<qsizetype> entryDateLines(const QStringList &lines)
{
    QList<qsizetype> out;
    forEachNumberLine(lines, lines.size(), [&out](qsizetype i) { out.append(i - 1); });
    return out;
}

QString savedText(const QStringList &lines)
{
    const qsizetype n = entryCount(lines);
    // Zero takes the plural: "Saved 0 entries."
    return n == 1 ? QStringLiteral("Saved 1 entry.") : QStringLiteral("Saved %1 entries.").arg(n);
}

namespace {

QString changedText(const QString &what, const QString &date, const QString &name)
{
    // A blank or spaces-only name leaves the date alone: "Added 12/13/26; unsaved until Save."
    const QString entry = name.trimmed().isEmpty() ? date : date + u' ' + name;
    return QStringLiteral("%1 %2; unsaved until Save.").arg(what, entry);
}

} // namespace

QString deletedText(const QString &date, const QString &name)
{
    return changedText(QStringLiteral("Deleted"), date, name);
}

QString addedText(const QString &date, const QString &name)
{
    return changedText(QStringLiteral("Added"), date, name);
}

} // namespace venbrook::planner
