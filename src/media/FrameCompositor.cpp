/*
 * Builds limited-range YUV 4:2:0 output frames from decoded pictures. compose() copies a source
 * that already has the output's form and sends other sources through RGB and toYuv(); either way
 * overlayInPlace() then works on the finished planes, so it needs them filled first. painted()
 * swaps the placement for a callback's drawing, and pass() does without RGB. New planes come from
 * blank(), and the scalers and the swscale context stay in members between calls.
 */
#include "media/FrameCompositor.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <QPainter>

namespace {
// Sets labels only and converts no samples; they match the BT.709 limited-range values that
// toYuv() computes.
void tagBt709(AVFrame* f) {
    f->color_primaries = AVCOL_PRI_BT709;
    f->color_trc = AVCOL_TRC_BT709;
    f->colorspace = AVCOL_SPC_BT709;
    f->color_range = AVCOL_RANGE_MPEG;
}

// Writes `picture` (even width and height), its colours first mapped by `curve` when given, into
// the planes of `out` from `at` (even coordinates) as BT.709 limited-range YUV 4:2:0, chroma
// the mean of each 2 x 2 block. Writes exactly the picture's pixels.
void toYuv(const QImage& picture, const ColorCurve::Tables* curve, AVFrame* out, QPoint at) {
    // 16.16 fixed point: Y = 16 + 219/255 (0.2126 R + 0.7152 G + 0.0722 B), Cb and Cr 224/255 of
    // (B - Y) / 1.8556 and (R - Y) / 1.5748 around 128.
    constexpr int yr = 11966, yg = 40254, yb = 4064;
    // Each chroma row of factors sums to zero (-6596 - 22189 + 28785 = 0), so a grey pixel lands
    // on exactly 128. A changed factor has to keep that sum, or greys take on a tint.
    constexpr int ur = -6596, ug = -22189, ub = 28785;
    constexpr int vr = 28785, vg = -26145, vb = -2640;
    // The loops read two rows and two columns at a time. Rounding down keeps them inside the
    // picture, at the price of an odd last row or column not being written.
    const int w = picture.width() & ~1, h = picture.height() & ~1;
    // The curve is applied to each pixel before the chroma sums, so the mean is taken of mapped
    // colours. Tables 0, 1 and 2 belong to red, green and blue.
    const auto mapped = [curve](QRgb p, int& r, int& g, int& b) {
        r = qRed(p), g = qGreen(p), b = qBlue(p);
        if (curve) {
            r = (*curve)[0][size_t(r)];
            g = (*curve)[1][size_t(g)];
            b = (*curve)[2][size_t(b)];
        }
    };
    for (int y = 0; y < h; y += 2) {
        const auto* top = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        const auto* bottom = reinterpret_cast<const QRgb*>(picture.constScanLine(y + 1));
        uint8_t* luma0 = out->data[0] + (at.y() + y) * out->linesize[0] + at.x();
        uint8_t* luma1 = luma0 + out->linesize[0];
        // Chroma planes have half the rows and columns: with `at` (10, 6) and y = 2, luma starts
        // at row 8, column 10 and chroma at row 4, column 5.
        uint8_t* cb = out->data[1] + (at.y() + y) / 2 * out->linesize[1] + at.x() / 2;
        uint8_t* cr = out->data[2] + (at.y() + y) / 2 * out->linesize[2] + at.x() / 2;
        for (int x = 0; x < w; x += 2) {
            int r[4], g[4], b[4];
            mapped(top[x], r[0], g[0], b[0]);
            mapped(top[x + 1], r[1], g[1], b[1]);
            mapped(bottom[x], r[2], g[2], b[2]);
            mapped(bottom[x + 1], r[3], g[3], b[3]);
            // 1 << 15 is half a unit, so the shift rounds to nearest: black gives 16 and white
            // 235.
            const auto luma = [&](int i) { return uint8_t((yr * r[i] + yg * g[i] + yb * b[i] + (16 << 16) + (1 << 15)) >> 16); };
            luma0[x] = luma(0);
            luma0[x + 1] = luma(1);
            luma1[x] = luma(2);
            luma1[x + 1] = luma(3);
            const int sr = r[0] + r[1] + r[2] + r[3], sg = g[0] + g[1] + g[2] + g[3], sb = b[0] + b[1] + b[2] + b[3];
            // The sums hold four pixels, so the shift is 16 + 2 bits and the mean needs no
            // division of its own. A pure blue block has sb = 1020 and gives 240, the top of the
            // chroma range; the largest sums stay far inside an int.
            cb[x / 2] = uint8_t((ur * sr + ug * sg + ub * sb + (128 << 18) + (1 << 17)) >> 18);
            cr[x / 2] = uint8_t((vr * sr + vg * sg + vb * sb + (128 << 18) + (1 << 17)) >> 18);
        }
    }
}

// `r` grown outwards to even coordinates, so it covers whole chroma samples.
QRect evenCover(const QRect& r) {
    // Clearing the low bit rounds down for negative numbers too (-3 becomes -4), so a patch that
    // starts left of or above the frame is still covered.
    const int x0 = r.left() & ~1, y0 = r.top() & ~1;
    const int x1 = (r.left() + r.width() + 1) & ~1, y1 = (r.top() + r.height() + 1) & ~1;
    return QRect(x0, y0, x1 - x0, y1 - y0);
}
}  // namespace

FrameCompositor::FrameCompositor(QSize frame) : frame_(frame) {}

// The planes come back with undefined contents, so the caller has to write the whole picture.
// Format and size are set before the buffer is requested because libavutil sizes the planes from
// them.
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

// An unspecified range counts as limited, as only AVCOL_RANGE_JPEG is turned away. An unspecified
// colour space does not count as BT.709 and takes the RGB route.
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
        // The samples are copied rather than shared because the overlay is drawn into `out`, and
        // the source must keep its own picture.
        av_image_copy(out->data, out->linesize, const_cast<const uint8_t**>(source->data), source->linesize,
                      AV_PIX_FMT_YUV420P, frame_.width(), frame_.height());
        overlayInPlace(out.get(), overlay);
        return out;
    }
    const QRect whole(QPoint(0, 0), frame_);
    // Where the placed picture falls in the frame, clipped to it. A 1920 x 1080 source halved and
    // moved by (100, 50) gives 960 x 540 at (100, 50); a picture moved wholly outside gives an
    // empty rectangle and ends as plain black.
    const QRect visible = placement.transform.mapRect(QRectF(0, 0, source->width, source->height)).toRect() & whole;
    const ColorCurve::Tables* curve = placement.curve ? &*placement.curve : nullptr;
    QImage picture;
    if (!visible.isEmpty()) {
        // Maps the visible part back to source pixels, so only what is seen gets scaled. With a
        // 1920 x 1080 source and frame and an enlargement of 2 from the corner, that is the top
        // left 960 x 540.
        const QRect from = placement.transform.inverted().mapRect(QRectF(visible)).toRect();
        picture = toRgb_.scale(source, from, visible.size());
        if (picture.isNull()) return {};
    }
    // The curve maps the picture's own pixels: while it fills the frame it is mapped on the way
    // to YUV; a smaller one is mapped and then laid into black.
    if (visible != whole) {
        if (curve && !picture.isNull()) ColorCurve::apply(*curve, picture);
        // The picture is mapped by now. Clearing the pointer keeps toYuv() from mapping it a
        // second time and from changing the black around it.
        curve = nullptr;
        QImage canvas = FrameScaler::paddedImage(frame_);
        if (canvas.isNull()) return {};
        canvas.fill(Qt::black);
        // The painter is a temporary that ends with this statement, so the drawing is complete
        // before the canvas is moved.
        if (!picture.isNull()) QPainter(&canvas).drawImage(visible.topLeft(), picture);
        picture = std::move(canvas);
    }
    toYuv(picture, curve, out.get(), QPoint(0, 0));
    // Patches go on after the curve, so they keep their own colours.
    overlayInPlace(out.get(), overlay);
    return out;
}

av::Frame FrameCompositor::painted(const AVFrame* source, const Painter& paint, double t) {
    if (!source || !source->data[0] || frame_.isEmpty()) return {};
    av::Frame out = blank();
    if (!out) return {};
    const QImage picture = toRgb_.scale(source, QSize(source->width, source->height));
    QImage canvas = FrameScaler::paddedImage(frame_);
    if (picture.isNull() || canvas.isNull()) return {};
    canvas.fill(Qt::black);
    {
        // The inner block ends the painter before toYuv() reads the canvas.
        QPainter p(&canvas);
        paint(p, picture, t);
    }
    toYuv(canvas, nullptr, out.get(), QPoint(0, 0));
    return out;
}

// Works patch by patch on the finished YUV frame: the area beneath is converted to RGB, the patch
// is blended on, and that area is written back. A later patch therefore lies over an earlier one.
void FrameCompositor::overlayInPlace(AVFrame* out, const std::vector<OverlayPatch>& overlay) {
    // The vector only grows, so the scaler at an index keeps its context through a picture that
    // has fewer patches.
    if (patchToRgb_.size() < overlay.size()) patchToRgb_.resize(overlay.size());
    for (size_t i = 0; i < overlay.size(); ++i) {
        const OverlayPatch& patch = overlay[i];
        // toYuv() needs even coordinates and sizes. A 5 x 5 patch at (3, 3) gives a 6 x 6 area at
        // (2, 2), and the patch is then drawn at (1, 1) inside it.
        const QRect area = evenCover(QRect(patch.at, patch.image.size())) & QRect(QPoint(0, 0), frame_);
        if (area.isEmpty()) continue;
        QImage picture = patchToRgb_[i].scale(out, area, area.size());
        // A patch whose background cannot be converted is left out; the frame is still delivered.
        if (picture.isNull()) continue;
        QPainter(&picture).drawImage(patch.at - area.topLeft(), patch.image);
        toYuv(picture, nullptr, out, area.topLeft());
    }
}

// A source that already fits is returned as a new reference to the same pixel buffers, with its
// own colour tags, so its samples must not be written to through the result.
av::Frame FrameCompositor::pass(const AVFrame* source) {
    if (!source || !source->data[0] || frame_.isEmpty()) return {};
    if (source->format == AV_PIX_FMT_YUV420P && source->width == frame_.width() && source->height == frame_.height())
        return av::Frame(av_frame_clone(source));
    av::Frame out = blank();
    if (!out) return {};
    // sws_getCachedContext() returns the old context if it still fits and otherwise frees it.
    // Ownership is therefore released first, or the old context would be freed twice.
    passSws_.reset(sws_getCachedContext(passSws_.release(), source->width, source->height,
                                        AVPixelFormat(source->format), frame_.width(), frame_.height(),
                                        AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!passSws_) return {};
    sws_scale(passSws_.get(), source->data, source->linesize, 0, source->height, out->data, out->linesize);
    return out;
}
