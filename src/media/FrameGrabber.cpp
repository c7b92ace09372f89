/*
 * Delivers still pictures by time, decoding on from the last one where that is cheaper than a
 * seek. at() checks the time, opens the decoder on first use and converts seconds to stream ticks;
 * then decodeOnTo() or a seek and one read leaves the wanted picture in shown_, which picture()
 * scales and turns. shown_ and ahead_ have to match the decoder's position, so both are dropped
 * before it is moved.
 */
#include "media/FrameGrabber.h"

#include "media/ClipDecoder.h"
#include "media/FrameScaler.h"

#include <QTransform>
#include <algorithm>
#include <cmath>

namespace {
// How far past the last picture a picture is decoded on to rather than sought: about a key
// picture's distance in the cars' files, beyond which a seek decodes less.
constexpr double kDecodeOn = 1.0;
}  // namespace

FrameGrabber::FrameGrabber(const QString& path, QSize box, double tolerance)
    : path_(path), box_(box), tolerance_(tolerance), asset_(Asset::load(path)) {}

FrameGrabber::~FrameGrabber() = default;

std::optional<QImage> FrameGrabber::grab(const QString& path, double seconds, QSize box, double tolerance) {
    return FrameGrabber(path, box, tolerance).at(seconds);
}

std::optional<QImage> FrameGrabber::at(double seconds) {
    const double length = asset_.ok() ? asset_.duration.seconds() : 0;
    // Written as a negated range test so that a NaN time is refused as well.
    if (!asset_.ok() || box_.isEmpty() || !(seconds >= 0 && seconds < length)) return std::nullopt;
    if (!decoder_) {
        decoder_ = std::make_unique<ClipDecoder>(path_, 1);
        if (!decoder_->ok()) {
            // Dropping the failed decoder makes the next call try to open the file again.
            decoder_.reset();
            return std::nullopt;
        }
    }
    const double tick = av_q2d(decoder_->timeBase());
    if (!(tick > 0)) return std::nullopt;
    // Stream times count from the asset's own start: with a start of 0.5 s and a tick of 1/90000
    // s, 2 seconds in is tick 225000.
    const auto ticks = int64_t(std::llround((asset_.start.seconds() + seconds) / tick));
    const int64_t last = shown_ ? shown_->best_effort_timestamp : 0;
    // A time before the last picture or more than kDecodeOn after it falls through to the seek,
    // since the decoder only reads forwards.
    if (shown_ && last <= ticks && ticks - last <= int64_t(std::llround(kDecodeOn / tick))) {
        decodeOnTo(ticks);
        return picture();
    }
    shown_.reset();
    ahead_.reset();
    const auto slack = int64_t(std::llround(std::min(std::max(tolerance_, 0.0), length) / tick));
    const bool placed = slack > 0 ? decoder_->seekNear(ticks, slack, slack) : decoder_->seekExact(ticks);
    if (!placed || decoder_->read(shown_) != ClipDecoder::Result::frame) {
        shown_.reset();
        return std::nullopt;
    }
    return picture();
}

// Stops only once it holds a picture later than `ticks`, which stays in ahead_ for the next call.
// With pictures at 0, 40 and 80, a request for 50 shows 40 and keeps 80.
void FrameGrabber::decodeOnTo(int64_t ticks) {
    for (;;) {
        // At the end, or where the rest cannot be decoded, the last picture stays on screen.
        if (!ahead_ && decoder_->read(ahead_) != ClipDecoder::Result::frame) {
            ahead_.reset();
            return;
        }
        if (ahead_->best_effort_timestamp > ticks) return;
        shown_ = std::move(ahead_);
    }
}

// Scales before turning, so the scaler gets the size in coded orientation. A 1920 x 1080 picture
// turned by 90 degrees for a 400 x 400 box fits as 225 x 400 and is scaled to 400 x 225.
std::optional<QImage> FrameGrabber::picture() const {
    const int rotation = asset_.rotation;
    const QSize coded(shown_->width, shown_->height);
    const QSize upright = rotation % 180 ? coded.transposed() : coded;
    QSize fitted = upright;
    if (upright.width() > box_.width() || upright.height() > box_.height()) {
        const QSizeF scaled = QSizeF(upright).scaled(QSizeF(box_), Qt::KeepAspectRatio);
        // A very long, thin picture could round to a side of zero, which the scaler refuses.
        fitted = QSize(std::max(1, int(std::lround(scaled.width()))), std::max(1, int(std::lround(scaled.height()))));
    }
    FrameScaler scaler;
    QImage image = scaler.scale(shown_.get(), rotation % 180 ? fitted.transposed() : fitted);
    if (image.isNull()) return std::nullopt;
    if (rotation) image = image.transformed(QTransform().rotate(rotation));
    return image;
}
