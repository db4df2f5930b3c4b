#include "shell/skin.h"

#include "settings/ini.h"
#include "settings/list_file.h"
#include "settings/paths.h"
#include "settings/setting_keys.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>

namespace venbrook {

namespace {

// Larger than any screen; a file claiming more is not a background picture.
constexpr int kMaxSkinSide = 16384;

qint64 u16At(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
qint64 u32At(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}
qint64 s16At(const QByteArray &b, int at)
{
    return qFromLittleEndian<qint16>(b.constData() + at);
}
qint64 s32At(const QByteArray &b, int at)
{
    return qFromLittleEndian<qint32>(b.constData() + at);
}

// An uncompressed bitmap whose pixel rows stop before the end the header
// gives. Qt would show the rows that are there over garbage or black; such a
// file is not a readable picture. Compressed bitmaps are left to Qt.
bool isCutShortBitmap(QFile &file)
{
    const QByteArray head = file.peek(54);
    if (!head.startsWith("BM"))
        return false;
    if (head.size() < 26)
        return true;
    const qint64 pixelsAt = u32At(head, 10);
    const qint64 infoSize = u32At(head, 14);
    qint64 width = 0, height = 0, bitsPerPixel = 0, compression = 0;
    if (infoSize == 12) { // OS/2 core header
        width = u16At(head, 18);
        height = s16At(head, 20);
        bitsPerPixel = u16At(head, 24);
    } else if (infoSize >= 40 && head.size() >= 34) {
        width = s32At(head, 18);
        height = s32At(head, 22);
        bitsPerPixel = u16At(head, 28);
        compression = u32At(head, 30);
    } else {
        return false;
    }
    constexpr qint64 kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;
    if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields)
        return false;
    if (width <= 0 || height == 0 || bitsPerPixel <= 0)
        return false; // Qt refuses these itself
    const qint64 rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    return file.size() < pixelsAt + rowBytes * qAbs(height);
}

} // namespace

QString readSkinFolder()
{
    return Dos322::GetFromINI(keys::sectionOption, keys::skin, settingsFilePath());
}

QString skinBitmapPath(const QString &folder, const QString &bitmapName)
{
    if (folder.isEmpty())
        return {};
    return folder + bitmapName;
}

QPixmap loadSkinPicture(const QString &path)
{
    if (!Dos322::FileExists(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || isCutShortBitmap(file))
        return {};
    // Whatever the name says, the content decides the format.
    QImageReader reader(&file);
    const QSize size = reader.size(); // a top-down bitmap reports a negative height
    if (qAbs(size.width()) > kMaxSkinSide || qAbs(size.height()) > kMaxSkinSide)
        return {};
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    return QPixmap::fromImage(image);
}

} // namespace venbrook
