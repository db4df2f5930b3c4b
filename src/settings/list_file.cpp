#include "settings/list_file.h"

#include "settings/text_codec.h"
#include "settings/text_file.h"

#include <QFileInfo>

namespace venbrook {

bool fileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.isFile() && !info.isHidden();
}

QStringList readListFile(const QString &path)
{
    const ReadResult file = readFileBounded(path, kMaxPlanFileBytes);
    if (!file.readable())
        return {};
    return listFileLines(file.bytes);
}

WriteResult writeListFile(const QString &path, const QStringList &lines)
{
    if (path.isEmpty())
        return WriteResult::failed(WriteResult::Failure::System,
                                   QStringLiteral("no file name was given"));
    // A file that could not be read was never in the list: replacing it would lose it.
    const QString unreadable = unreadableReason(path, kMaxPlanFileBytes);
    if (!unreadable.isEmpty())
        return WriteResult::failed(WriteResult::Failure::Unreadable, unreadable);
    return writeFileAtomically(path, listFileBytes(lines));
}

QStringList listFileLines(const QByteArray &bytes)
{
    QString text = decodeText(bytes).text;
    // A NUL cannot be typed or shown; drop it and keep the rest of the line.
    text.remove(QChar(0));
    return splitLines(text);
}

QByteArray listFileBytes(const QStringList &lines)
{
    QString text;
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString &line : lines) {
        // A line break inside a line would split it in two on the next load
        // and shift every line after it.
        QString one = line;
        one.replace(u'\r', u' ').replace(u'\n', u' ');
        text += one;
        text += u"\r\n";
    }
    return encodeText(text, TextEncoding::Utf8, false);
}

} // namespace venbrook
