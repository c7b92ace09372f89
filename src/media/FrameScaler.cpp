/*
 * Crops, scales and converts a decoded frame to 32-bit RGB with swscale. scale() clips the wanted
 * part to whole chroma samples, moves the plane pointers to its corner, and writes into an image
 * from paddedImage(). The swscale context is rebuilt only when the shape differs from the last
 * one.
 */
#include "media/FrameScaler.h"

#include <cstdlib>

extern "C" {
#include <libavutil/pixdesc.h>
}

QImage FrameScaler::paddedImage(QSize size) {
    // swscale's vector code stores whole blocks, up to 64 bytes past the end of a row: rows are
    // padded to 64 bytes and a spare row follows the last.
    const qsizetype stride = (qsizetype(size.width()) * 4 + 63) / 64 * 64 + 64;
    // For a width of 100 the 400 bytes of pixels round up to 448, and a further 64 make a stride
    // of 512. The total is thus a multiple of 64, as aligned_alloc() requires of its size.
    const size_t bytes = size_t(stride) * size_t(size.height() + 1);
    auto* buffer = static_cast<uchar*>(std::aligned_alloc(64, bytes));
    if (!buffer) return {};
    // The image takes over the buffer and frees it through the callback once its last copy is
    // gone.
    return QImage(buffer, size.width(), size.height(), stride, QImage::Format_RGB32, [](void* p) { std::free(p); },
                  buffer);
}

QImage FrameScaler::scale(const AVFrame* frame, QSize size) {
    return frame ? scale(frame, QRect(0, 0, frame->width, frame->height), size) : QImage();
}

QImage FrameScaler::scale(const AVFrame* frame, QRect source, QSize size) {
    if (!frame || !frame->data[0] || size.isEmpty()) return {};
    const auto* desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    // Hardware frames hold handles rather than samples in memory, so swscale cannot read them.
    if (!desc || (desc->flags & AV_PIX_FMT_FLAG_HWACCEL)) return {};
    // Crop on whole chroma samples.
    const int alignX = 1 << desc->log2_chroma_w, alignY = 1 << desc->log2_chroma_h;
    source = source.intersected(QRect(0, 0, frame->width, frame->height));
    // Only the left and top edges move outwards; right and bottom stay. In 4:2:0, columns 5 to 14
    // become 4 to 14, a width of 11.
    const int x = source.x() / alignX * alignX, y = source.y() / alignY * alignY;
    source = QRect(x, y, source.right() + 1 - x, source.bottom() + 1 - y);
    if (source.isEmpty()) return {};

    const uint8_t* planes[4] = {};
    int strides[4] = {};
    // Moves each plane to the crop's corner. In NV12 with x = 4 and y = 2, luma moves 2 rows and 4
    // bytes, and the shared chroma plane 1 row and 2 samples of 2 bytes. Counting down lets
    // component 0 settle a plane that several components share.
    for (int c = desc->nb_components - 1; c >= 0; --c) {
        const AVComponentDescriptor& comp = desc->comp[c];
        const bool chroma = (c == 1 || c == 2) && !(desc->flags & AV_PIX_FMT_FLAG_RGB);
        const int px = chroma ? x >> desc->log2_chroma_w : x, py = chroma ? y >> desc->log2_chroma_h : y;
        planes[comp.plane] = frame->data[comp.plane] + py * frame->linesize[comp.plane] + px * comp.step;
        strides[comp.plane] = frame->linesize[comp.plane];
    }

    const int range = frame->color_range == AVCOL_RANGE_JPEG || frame->format == AV_PIX_FMT_YUVJ420P ? 1 : 0;
    const Shape shape{frame->format, source.width(), source.height(), size.width(), size.height(),
                      int(frame->colorspace), range};
    // Colour space and range are part of the shape because they are set into the context below; a
    // change in either needs a new one.
    if (!sws_ || !(shape == shape_)) {
        sws_.reset(sws_getContext(shape.width, shape.height, AVPixelFormat(frame->format), size.width(),
                                  size.height(), AV_PIX_FMT_BGRA, flags_, nullptr, nullptr, nullptr));
        if (!sws_) return {};
        // The output is full range, with brightness 0 and with contrast and saturation at 1.0 in
        // 16.16 fixed point.
        sws_setColorspaceDetails(sws_.get(), sws_getCoefficients(frame->colorspace), range,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        shape_ = shape;
    }
    QImage image = paddedImage(size);
    if (image.isNull()) return {};
    uint8_t* out[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int outStrides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    // The slice starts at row 0 because the plane pointers already stand at the crop's corner.
    sws_scale(sws_.get(), planes, strides, 0, shape.height, out, outStrides);
    return image;
}
