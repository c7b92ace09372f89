#include "media/FrameCompositor.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <QPainter>

namespace {
void tagBt709(AVFrame* f) {
    f->color_primaries = AVCOL_PRI_BT709;
    f->color_trc = AVCOL_TRC_BT709;
    f->colorspace = AVCOL_SPC_BT709;
    f->color_range = AVCOL_RANGE_MPEG;
}

// `r` grown outwards to even coordinates, so it covers whole chroma samples.
QRect evenCover(const QRect& r) {
    const int x0 = r.left() & ~1, y0 = r.top() & ~1;
    const int x1 = (r.left() + r.width() + 1) & ~1, y1 = (r.top() + r.height() + 1) & ~1;
    return QRect(x0, y0, x1 - x0, y1 - y0);
}
}  // namespace

FrameCompositor::FrameCompositor(QSize frame) : frame_(frame), toYuv_(1) {}

av::Frame FrameCompositor::blank() const {
    av::Frame f = av::makeFrame();
    if (!f) return {};
    f->format = AV_PIX_FMT_YUV420P;
    f->width = frame_.width();
    f->height = frame_.height();
    if (av_frame_get_buffer(f.get(), 0) < 0) return {};
    tagBt709(f.get());
    return f;
}

bool FrameCompositor::asIs(const AVFrame* source, const Placement& placement) const {
    return source->format == AV_PIX_FMT_YUV420P && source->width == frame_.width() &&
           source->height == frame_.height() && source->colorspace == AVCOL_SPC_BT709 &&
           source->color_range != AVCOL_RANGE_JPEG && !placement.curve && placement.transform.isIdentity();
}

av::Frame FrameCompositor::compose(const AVFrame* source, const Placement& placement,
                                   const std::vector<OverlayPatch>& overlay) {
    if (!source || !source->data[0] || frame_.isEmpty()) return {};
    av::Frame out = blank();
    if (!out) return {};
    // A picture already in the output's form is copied and only the overlay's patches are
    // converted; everything else goes through one RGB picture of the frame.
    if (asIs(source, placement)) {
        av_image_copy(out->data, out->linesize, const_cast<const uint8_t**>(source->data), source->linesize,
                      AV_PIX_FMT_YUV420P, frame_.width(), frame_.height());
        overlayInPlace(out.get(), overlay);
        return out;
    }
    const QRect whole(QPoint(0, 0), frame_);
    const QRect visible = placement.transform.mapRect(QRectF(0, 0, source->width, source->height)).toRect() & whole;
    QImage canvas;
    if (!visible.isEmpty()) {
        const QRect from = placement.transform.inverted().mapRect(QRectF(visible)).toRect();
        QImage picture = toRgb_.scale(source, from, visible.size());
        if (picture.isNull()) return {};
        if (placement.curve) ColorCurve::apply(*placement.curve, picture);
        if (visible == whole) canvas = std::move(picture);
        else {
            canvas = FrameScaler::paddedImage(frame_);
            if (canvas.isNull()) return {};
            canvas.fill(Qt::black);
            QPainter(&canvas).drawImage(visible.topLeft(), picture);
        }
    } else {
        canvas = FrameScaler::paddedImage(frame_);
        if (canvas.isNull()) return {};
        canvas.fill(Qt::black);
    }
    if (!overlay.empty()) {
        QPainter painter(&canvas);
        for (const OverlayPatch& patch : overlay) painter.drawImage(patch.at, patch.image);
    }
    if (!toYuv(toYuv_[0], canvas, out.get(), QPoint(0, 0))) return {};
    return out;
}

void FrameCompositor::overlayInPlace(AVFrame* out, const std::vector<OverlayPatch>& overlay) {
    if (patchToRgb_.size() < overlay.size()) patchToRgb_.resize(overlay.size());
    if (toYuv_.size() < overlay.size() + 1) toYuv_.resize(overlay.size() + 1);
    for (size_t i = 0; i < overlay.size(); ++i) {
        const OverlayPatch& patch = overlay[i];
        const QRect area = evenCover(QRect(patch.at, patch.image.size())) & QRect(QPoint(0, 0), frame_);
        if (area.isEmpty()) continue;
        QImage picture = patchToRgb_[i].scale(out, area, area.size());
        if (picture.isNull()) continue;
        QPainter(&picture).drawImage(patch.at - area.topLeft(), patch.image);
        toYuv(toYuv_[i + 1], picture, out, area.topLeft());
    }
}

bool FrameCompositor::toYuv(RgbToYuv& converter, const QImage& picture, AVFrame* out, QPoint at) const {
    const QSize size = picture.size();
    const bool whole = at.isNull() && size == frame_;
    if (!converter.sws || converter.size != size) {
        converter.sws.reset(sws_getContext(size.width(), size.height(), AV_PIX_FMT_RGB32, size.width(), size.height(),
                                           AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!converter.sws) return false;
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(converter.sws.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
        converter.size = size;
        converter.part.reset();
    }
    AVFrame* into = out;
    if (!whole) {
        if (!converter.part) {
            converter.part = av::makeFrame();
            converter.part->format = AV_PIX_FMT_YUV420P;
            converter.part->width = size.width();
            converter.part->height = size.height();
            if (av_frame_get_buffer(converter.part.get(), 0) < 0) {
                converter.part.reset();
                return false;
            }
        }
        into = converter.part.get();
    }
    const uint8_t* from[4] = {picture.constBits(), nullptr, nullptr, nullptr};
    const int fromStrides[4] = {int(picture.bytesPerLine()), 0, 0, 0};
    sws_scale(converter.sws.get(), from, fromStrides, 0, size.height(), into->data, into->linesize);
    if (!whole) {
        uint8_t* to[4] = {out->data[0] + at.y() * out->linesize[0] + at.x(),
                          out->data[1] + at.y() / 2 * out->linesize[1] + at.x() / 2,
                          out->data[2] + at.y() / 2 * out->linesize[2] + at.x() / 2, nullptr};
        av_image_copy(to, out->linesize, const_cast<const uint8_t**>(into->data), into->linesize, AV_PIX_FMT_YUV420P,
                      size.width(), size.height());
    }
    return true;
}

av::Frame FrameCompositor::pass(const AVFrame* source) {
    if (!source || !source->data[0] || frame_.isEmpty()) return {};
    if (source->format == AV_PIX_FMT_YUV420P && source->width == frame_.width() && source->height == frame_.height())
        return av::Frame(av_frame_clone(source));
    av::Frame out = blank();
    if (!out) return {};
    passSws_.reset(sws_getCachedContext(passSws_.release(), source->width, source->height,
                                        AVPixelFormat(source->format), frame_.width(), frame_.height(),
                                        AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!passSws_) return {};
    sws_scale(passSws_.get(), source->data, source->linesize, 0, source->height, out->data, out->linesize);
    return out;
}
