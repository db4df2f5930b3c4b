/*
 * Turns the player's states and failures into NameLine values whose text is a closure over the
 * file names, so that fitLine can rebuild the line with shortened names. Failure wording comes
 * from the PlayFailure and from the kind of file its extension names. fitLine takes one character
 * at a time from the name that keeps the most, measuring again with the caller's width function
 * each time. It cuts the end of the line only once every name is down to kLeastKept characters.
 */
#include "music/name_line.h"

#include <algorithm>

namespace venbrook::player {

namespace {

const QChar kEllipsis(0x2026);
const QString kSeparator = QStringLiteral(" \u00b7 ");
// A shortened name keeps at least this much of its start.
constexpr int kLeastKept = 3;
// Longer endings than this are not an extension worth keeping (".backup-2").
constexpr int kLongestExtension = 5;

// The kind of music a file is by its name, as people call it.
QString kindOf(const QString &fileName)
{
    // For a name without a dot, section returns the whole name, so the contains check below
    // decides that case, not ext.
    const QString ext = fileName.section(u'.', -1).toLower();
    if (!fileName.contains(u'.'))
        return QStringLiteral("music");
    if (ext == u"mp3")
        return QStringLiteral("MP3");
    if (ext == u"wav")
        return QStringLiteral("WAV");
    if (ext == u"mid" || ext == u"midi")
        return QStringLiteral("MIDI");
    if (ext == u"flac")
        return QStringLiteral("FLAC");
    if (ext == u"ogg" || ext == u"oga")
        return QStringLiteral("Ogg");
    if (ext == u"opus")
        return QStringLiteral("Opus");
    return QStringLiteral("music");
}

// Where name's extension begins (its dot), or its length when it has none
// worth keeping.
int stemLength(const QString &name)
{
    const int dot = int(name.lastIndexOf(u'.'));
    // The whole name counts as stem when it has no dot, starts with its only dot (".ogg"), ends in
    // a dot, or has an ending longer than five characters: "song.mp3" gives 4, "notes.backup-2"
    // gives 14.
    if (dot <= 0 || name.size() - dot - 1 > kLongestExtension || dot == name.size() - 1)
        return int(name.size());
    return dot;
}

QString unplayedDetail(const Unplayed &file)
{
    // Gives "b.mp3: not a playable MP3 file (decoder words)", with no parentheses when there is no
    // detail.
    QString line = file.name + QStringLiteral(": ") + failureWords(file.failure, file.name);
    if (!file.detail.isEmpty())
        line += QStringLiteral(" (") + file.detail + u')';
    return line;
}

} // namespace

QString failureWords(PlayFailure failure, const QString &fileName)
{
    switch (failure) {
    case PlayFailure::None:
        break;
    case PlayFailure::NotFound:
        return QStringLiteral("file not found");
    case PlayFailure::NotAFile:
        return QStringLiteral("not a file");
    case PlayFailure::Unreadable:
        return QStringLiteral("the file cannot be read");
    case PlayFailure::NotPlayable:
        return QStringLiteral("not a playable ") + kindOf(fileName) + QStringLiteral(" file");
    case PlayFailure::NoSound:
        return QStringLiteral("the file holds no sound");
    case PlayFailure::NoDevice:
        return QStringLiteral("no sound device could be opened");
    }
    // PlayFailure::None gives an empty string.
    return {};
}

QString NameLine::wholeWithDetail() const
{
    return detail.isEmpty() ? whole() : whole() + u'\n' + detail;
}

NameLine soundingLine(Sounding state, const QString &name, const QString &alsoChosen,
                      const QList<Unplayed> &skipped)
{
    NameLine line;
    QString doing;
    switch (state) {
    case Sounding::Stopped:
        doing = QStringLiteral("Stopped");
        break;
    case Sounding::Playing:
        doing = QStringLiteral("Playing");
        break;
    case Sounding::Paused:
        doing = QStringLiteral("Paused");
        break;
    }
    // The names in the line, in order; which of them there are is fixed here.
    const bool hasName = !name.isEmpty();
    const bool hasChosen = !alsoChosen.isEmpty();
    const bool oneSkipped = skipped.size() == 1;
    if (hasName)
        line.names.append(name);
    if (hasChosen)
        line.names.append(alsoChosen);
    // A single skipped file joins names so it can be shortened and keeps its own detail; with
    // several, the text shows only their count and detail holds one line per file.
    if (oneSkipped) {
        line.names.append(skipped.first().name);
        line.detail = skipped.first().detail;
    } else {
        QStringList details;
        for (const Unplayed &file : skipped)
            details.append(unplayedDetail(file));
        line.detail = details.join(u'\n');
    }
    QString skippedWords;
    if (oneSkipped)
        skippedWords = QStringLiteral(" (") +
                       failureWords(skipped.first().failure, skipped.first().name) + u')';
    const qsizetype skippedCount = skipped.size();
    // Captures by value, so the closure stays usable after this function returns.
    line.text = [=](const QStringList &names) -> QString {
        int at = 0;
        QString text = doing;
        if (hasName)
            text += QStringLiteral(": ") + names.at(at++);
        if (hasChosen)
            text += kSeparator + QStringLiteral("chosen: ") + names.at(at++);
        if (oneSkipped)
            text += kSeparator + QStringLiteral("skipped ") + names.at(at++) + skippedWords;
        else if (skippedCount > 1)
            text += kSeparator +
                    QStringLiteral("skipped %1 files that would not play").arg(skippedCount);
        return text;
    };
    return line;
}

NameLine failureLine(const Unplayed &file)
{
    NameLine line;
    line.names = {file.name};
    line.detail = file.detail;
    line.failure = true;
    const QString words = failureWords(file.failure, file.name);
    // The closure reads names.first(), so this line must always carry exactly one name.
    line.text = [words](const QStringList &names) -> QString {
        return QStringLiteral("Could not play ") + names.first() + QStringLiteral(": ") + words;
    };
    return line;
}

NameLine nothingPlayableLine(const QList<Unplayed> &files)
{
    // A single file gets failureLine's wording, with its name shortenable, instead of a count.
    if (files.size() == 1)
        return failureLine(files.first());
    NameLine line;
    line.failure = true;
    QStringList details;
    for (const Unplayed &file : files)
        details.append(unplayedDetail(file));
    line.detail = details.join(u'\n');
    const QString text = QStringLiteral("None of the %1 files here would play").arg(files.size());
    line.text = [text](const QStringList &) -> QString { return text; };
    return line;
}

NameLine emptyListLine(bool folderChosen)
{
    NameLine line;
    line.failure = true;
    // The line holds no names, so fitLine can only cut its end.
    const QString text = folderChosen ? QStringLiteral("No music files here: choose a music folder "
                                                       "with \u201cSetup\u201d")
                                      : QStringLiteral("No music folder yet: choose one with "
                                                       "\u201cSetup\u201d");
    line.text = [text](const QStringList &) -> QString { return text; };
    return line;
}

QString shortenName(const QString &name, int keep)
{
    const int stem = stemLength(name);
    // A keep at or past the stem returns the name unchanged; otherwise "A very long song.mp3" with
    // keep 12 takes "A very long ", drops the trailing space and gives "A very long….mp3".
    if (keep >= stem)
        return name;
    // A keep of zero or less is raised to one character.
    keep = std::max(keep, 1);
    // Never half a character: a pair of surrogates stays together.
    if (name.at(keep - 1).isHighSurrogate())
        --keep;
    QString start = name.left(keep);
    while (start.endsWith(u' '))
        start.chop(1);
    return start + kEllipsis + name.mid(stem);
}

QString fitLine(const NameLine &line, int room, const std::function<int(const QString &)> &width)
{
    // Each entry of kept starts at its name's stem length, so a name is first shortened when its
    // entry drops one below that.
    QStringList shown = line.names;
    QList<int> kept;
    for (const QString &name : line.names)
        kept.append(stemLength(name));
    QString text = line.text(shown);
    while (width(text) > room) {
        // The name that keeps the most of itself gives up a character.
        const auto longest = std::max_element(kept.begin(), kept.end());
        // max_element picks the first of equal entries; with no names at all (nothingPlayableLine)
        // kept is empty and only the end cut below is left.
        if (longest == kept.end() || *longest <= kLeastKept)
            break;
        const auto i = std::distance(kept.begin(), longest);
        --kept[i];
        shown[i] = shortenName(line.names.at(i), kept.at(i));
        text = line.text(shown);
    }
    if (width(text) <= room)
        return text;
    // Even with every name short it is too long: its end goes.
    while (!text.isEmpty() && width(text + kEllipsis) > room)
        text.chop(text.size() >= 2 && text.at(text.size() - 2).isHighSurrogate() ? 2 : 1);
    return text + kEllipsis;
}

} // namespace venbrook::player
