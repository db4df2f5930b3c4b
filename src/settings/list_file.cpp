#include "settings/list_file.h"

#include "settings/text_codec.h"
#include "settings/text_file.h"

#include <QFile>
#include <QFileInfo>

namespace Dos322 {

bool FileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.isFile() && !info.isHidden();
}

QStringList ReadListFile(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    QString text = venbrook::decodeText(bytes).text;
    // A NUL cannot be typed or shown; drop it and keep the rest of the line.
    text.remove(QChar(0));
    return venbrook::splitLines(text);
}

bool WriteListFile(const QString &path, const QStringList &lines)
{
    if (path.isEmpty())
        return false;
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
    const QByteArray bytes = text.toUtf8();

    return venbrook::writeFileAtomically(path, bytes);
}

} // namespace Dos322
