#include "media/ImageReduce.h"

#include "media/FrameScaler.h"

#include <libyuv/scale_argb.h>

QImage reduceImage(const QImage& picture, QRect part, QSize size) {
    part = part.intersected(picture.rect());
    if (picture.format() != QImage::Format_RGB32 || part.isEmpty() || size.isEmpty()) return {};
    QImage out = FrameScaler::paddedImage(size);
    if (out.isNull()) return {};
    // libyuv's ARGB is the byte order B, G, R, A, which QImage's 32-bit formats are here.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    const uchar* from = picture.constScanLine(part.y()) + qsizetype(part.x()) * 4;
    libyuv::ARGBScale(from, int(picture.bytesPerLine()), part.width(), part.height(), out.bits(),
                      int(out.bytesPerLine()), size.width(), size.height(), libyuv::kFilterBilinear);
    return out;
}
