#include "media/YuvScaler.h"

#include <libyuv/scale.h>

QImage YuvScaler::scale(const AVFrame* frame, QRect source, QSize size) {
    if (!frame || !frame->data[0] || size.isEmpty()) return {};
    if (frame->format != AV_PIX_FMT_YUV420P && frame->format != AV_PIX_FMT_YUVJ420P) return {};
    source = source.intersected(QRect(0, 0, frame->width, frame->height));
    const int x = source.x() & ~1, y = source.y() & ~1;
    source = QRect(x, y, source.right() + 1 - x, source.bottom() + 1 - y);
    if (source.isEmpty()) return {};
    if (source.size() == size) return toRgb_.scale(frame, source, size);

    const int w = size.width(), h = size.height(), cw = (w + 1) / 2, ch = (h + 1) / 2;
    y_.resize(size_t(w) * size_t(h));
    u_.resize(size_t(cw) * size_t(ch));
    v_.resize(u_.size());
    libyuv::I420Scale(frame->data[0] + qsizetype(y) * frame->linesize[0] + x, frame->linesize[0],
                      frame->data[1] + qsizetype(y / 2) * frame->linesize[1] + x / 2, frame->linesize[1],
                      frame->data[2] + qsizetype(y / 2) * frame->linesize[2] + x / 2, frame->linesize[2],
                      source.width(), source.height(), y_.data(), w, u_.data(), cw, v_.data(), cw, w, h,
                      libyuv::kFilterBilinear);
    AVFrame* scaled = scaled_.get();
    scaled->format = frame->format;
    scaled->width = w;
    scaled->height = h;
    scaled->colorspace = frame->colorspace;
    scaled->color_range = frame->color_range;
    scaled->data[0] = y_.data(), scaled->data[1] = u_.data(), scaled->data[2] = v_.data();
    scaled->linesize[0] = w, scaled->linesize[1] = cw, scaled->linesize[2] = cw;
    return toRgb_.scale(scaled, size);
}
