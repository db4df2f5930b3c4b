#include "windowing/program_icon.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace venbrook {

// A slim bar (the main bar) under a brook's wave, on a rounded tile, drawn
// on a 32 x 32 grid. data/icons/venbrook.svg is the same drawing.
QImage drawProgramIcon(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 32.0, side / 32.0);

    p.setPen(QPen(QColor(0x1f, 0x3a, 0x5f), 1.5));
    p.setBrush(QColor(0x3d, 0x7e, 0xc1));
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);

    QPainterPath wave;
    wave.moveTo(5, 12);
    wave.cubicTo(9, 6, 13, 6, 16, 12);
    wave.cubicTo(19, 18, 23, 18, 27, 12);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xe8, 0xf4, 0xff), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(wave);

    p.setPen(QPen(QColor(0x1f, 0x3a, 0x5f), 1));
    p.setBrush(QColor(0xf5, 0xf5, 0xf0));
    p.drawRect(QRectF(5.5, 20.5, 21, 6));
    p.end();
    return image;
}

QIcon programIcon()
{
    // The palette the icon was designed in: at most 256 colours.
    const QImage image = drawProgramIcon(32)
                             .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither)
                             .convertToFormat(QImage::Format_ARGB32);
    return QIcon(QPixmap::fromImage(image));
}

} // namespace venbrook
