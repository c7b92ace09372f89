#include "media/FrameGrabber.h"

#include "media/Asset.h"
#include "media/ClipDecoder.h"
#include "media/FrameScaler.h"

#include <QTransform>
#include <algorithm>
#include <cmath>

std::optional<QImage> FrameGrabber::grab(const QString& path, double seconds, QSize box, double tolerance) {
    const Asset asset = Asset::load(path);
    const double length = asset.ok() ? asset.duration.seconds() : 0;
    if (!asset.ok() || box.isEmpty() || !(seconds >= 0 && seconds < length)) return std::nullopt;
    ClipDecoder decoder(path, 1);
    if (!decoder.ok()) return std::nullopt;

    const double tick = av_q2d(decoder.timeBase());
    if (!(tick > 0)) return std::nullopt;
    const auto ticks = int64_t(std::llround((asset.start.seconds() + seconds) / tick));
    const auto slack = int64_t(std::llround(std::min(std::max(tolerance, 0.0), length) / tick));
    const bool placed = slack > 0 ? decoder.seekNear(ticks, slack, slack) : decoder.seekExact(ticks);
    av::Frame frame;
    if (!placed || decoder.read(frame) != ClipDecoder::Result::frame) return std::nullopt;

    const int rotation = asset.rotation;
    const QSize coded(frame->width, frame->height);
    const QSize upright = rotation % 180 ? coded.transposed() : coded;
    QSize fitted = upright;
    if (upright.width() > box.width() || upright.height() > box.height()) {
        const QSizeF scaled = QSizeF(upright).scaled(QSizeF(box), Qt::KeepAspectRatio);
        fitted = QSize(std::max(1, int(std::lround(scaled.width()))), std::max(1, int(std::lround(scaled.height()))));
    }
    FrameScaler scaler;
    QImage image = scaler.scale(frame.get(), rotation % 180 ? fitted.transposed() : fitted);
    if (image.isNull()) return std::nullopt;
    if (rotation) image = image.transformed(QTransform().rotate(rotation));
    return image;
}
