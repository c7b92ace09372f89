#include "media/YuvScaler.h"

#include <cstring>

namespace {
// The first `rows` of `image`, sharing its pixels (and so its padding).
QImage firstRows(const QImage& image, int rows) {
    auto* whole = new QImage(image);  // the only other holder once `image` is gone: written through
    return QImage(const_cast<uchar*>(whole->constBits()), whole->width(), rows, whole->bytesPerLine(), whole->format(),
                  [](void* kept) { delete static_cast<QImage*>(kept); }, whole);
}
}  // namespace

QImage YuvScaler::scale(const AVFrame* frame, QRect source, QSize size) {
    if (!frame || !frame->data[0] || size.isEmpty()) return {};
    if (frame->format != AV_PIX_FMT_YUV420P && frame->format != AV_PIX_FMT_YUVJ420P) return {};
    source = source.intersected(QRect(0, 0, frame->width, frame->height));
    const int x = source.x() & ~1, y = source.y() & ~1;
    source = QRect(x, y, source.right() + 1 - x, source.bottom() + 1 - y);
    if (source.isEmpty()) return {};
    if (source.size() == size) return toRgb_.scale(frame, source, size);

    // swscale converts only an even number of rows quickly (an odd one costs seven times as
    // much): an odd picture gets its last row once more, converted and left out.
    const int w = size.width(), h = size.height(), rows = h + (h & 1), cw = (w + 1) / 2, ch = rows / 2;
    y_.resize(size_t(w) * size_t(rows));
    u_.resize(size_t(cw) * size_t(ch));
    v_.resize(u_.size());
    const int sx = source.width(), sy = source.height(), csx = (sx + 1) / 2, csy = (sy + 1) / 2;
    planes_.scale(frame->data[0] + qsizetype(y) * frame->linesize[0] + x, frame->linesize[0], {sx, sy}, y_.data(), w, {w, h});
    for (int c : {1, 2})
        planes_.scale(frame->data[c] + qsizetype(y / 2) * frame->linesize[c] + x / 2, frame->linesize[c], {csx, csy},
                      (c == 1 ? u_ : v_).data(), cw, {cw, ch});
    if (rows > h) std::memcpy(y_.data() + qsizetype(h) * w, y_.data() + qsizetype(h - 1) * w, size_t(w));
    AVFrame* scaled = scaled_.get();
    scaled->format = frame->format;
    scaled->width = w;
    scaled->height = rows;
    scaled->colorspace = frame->colorspace;
    scaled->color_range = frame->color_range;
    scaled->data[0] = y_.data(), scaled->data[1] = u_.data(), scaled->data[2] = v_.data();
    scaled->linesize[0] = w, scaled->linesize[1] = cw, scaled->linesize[2] = cw;
    const QImage image = toRgb_.scale(scaled, {w, rows});
    return rows == h || image.isNull() ? image : firstRows(image, h);
}
