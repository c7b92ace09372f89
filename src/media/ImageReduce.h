#pragma once
#include <QImage>
#include <QRect>

// Scales the part `part` of a 32-bit picture (QImage::Format_RGB32, as `FrameScaler` makes them)
// to `size` with libyuv's bilinear filter, into a new image of that size padded as
// `FrameScaler::paddedImage`. Meant for making a smaller picture from one just converted, which
// reads far fewer bytes than converting the decoded planes again. A null image when there is
// nothing to scale. Any thread.
QImage reduceImage(const QImage& picture, QRect part, QSize size);
