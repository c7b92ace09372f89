#include "exporter/Stills.h"

#include "media/Asset.h"
#include "media/FrameScaler.h"
#include "media/GifWriter.h"
#include "media/SegmentReader.h"
#include "platform/CheckedFile.h"
#include "platform/WriteFolder.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace {
ErrorValue unreadable(const QString& video, const QString& why) {
    return {QStringLiteral("media"), AVERROR_INVALIDDATA,
            QStringLiteral("Could not read ") + QFileInfo(video).fileName() + QStringLiteral(": ") + why};
}

// The PNG of the picture at `seconds` into the video, at its full size.
std::optional<QByteArray> photoBytes(const QString& video, const Asset& asset, double seconds, ErrorValue& error) {
    const MediaTime at = asset.start + MediaTime::fromSeconds(seconds, 600);
    SegmentReader reader(video, at, 0);
    const SegmentSource::Result grabbed = reader.at(at);
    if (!grabbed.picture) {
        error = grabbed.error ? *grabbed.error : unreadable(video, QStringLiteral("no picture"));
        return std::nullopt;
    }
    const AVFrame* picture = grabbed.picture.get();
    FrameScaler scaler(SWS_BICUBIC);
    const QImage image = scaler.scale(picture, QSize(picture->width, picture->height)).copy(0, 0, picture->width,
                                                                                            picture->height);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (image.isNull() || !writer.write(image)) {
        error = Stills::writeError(SaveKind::photo);
        return std::nullopt;
    }
    return bytes;
}

// The GIF of the pictures at i / gifRate s for i below `frames`.
std::optional<QByteArray> gifBytes(const QString& video, const Asset& asset, int frames,
                                   const std::function<void(double)>& progress, ErrorValue& error) {
    GifWriter writer(Stills::gifSize(asset.naturalSize), Stills::gifRate);
    SegmentReader reader(video, asset.start, 0);
    for (int i = 0; i < frames; ++i) {
        const SegmentSource::Result grabbed = reader.at(asset.start + MediaTime(i, Stills::gifRate));
        if (!grabbed.picture) {
            error = grabbed.error ? *grabbed.error : unreadable(video, QStringLiteral("no picture"));
            return std::nullopt;
        }
        if (writer.add(grabbed.picture.get())) {
            error = Stills::writeError(SaveKind::gif);
            return std::nullopt;
        }
        if (progress) progress(double(i + 1) / frames);
    }
    GifWriter::Written written = writer.finish();
    if (written.error) {
        error = Stills::writeError(SaveKind::gif);
        return std::nullopt;
    }
    return written.bytes;
}
}  // namespace

int Stills::megabytes(double seconds) { return std::max(1, int(std::lround(seconds * 0.73))); }

double Stills::lengthOf(const std::vector<Core::Piece>& pieces) {
    double length = 0;
    for (const Core::Piece& piece : pieces) length += piece.dur;
    return length;
}

std::vector<Core::Piece> Stills::slice(const std::vector<Core::Piece>& pieces, double from, double longer) {
    const double to = from + longer;
    std::vector<Core::Piece> cut;
    double pos = 0;
    for (const Core::Piece& piece : pieces) {
        const double end = pos + piece.dur;
        const double lo = std::max(from, pos), hi = std::min(end, to);
        if (hi - lo > 0.04) cut.push_back({piece.file, piece.ss + (lo - pos), hi - lo});
        pos = end;
    }
    return cut;
}

QSize Stills::gifSize(QSize size) {
    if (size.isEmpty()) return {};
    const double scale = std::min({1.0, double(gifWidth) / size.width(), double(gifWidth) / size.height()});
    return {std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale)))};
}

ErrorValue Stills::writeError(SaveKind kind) {
    return {QStringLiteral("zt"), 5, QStringLiteral("The ") + SaveKinds::title(kind) + QStringLiteral(" could not be written.")};
}

Stills::Made Stills::make(SaveKind kind, const QString& video, const QString& name, const QString& folder,
                          const std::function<void(double)>& progress) {
    const Asset asset = Asset::load(video);
    const double duration = asset.ok() ? asset.duration.seconds() : NAN;
    if (!std::isfinite(duration) || asset.naturalSize.isEmpty())
        return {{}, unreadable(video, asset.error.isEmpty() ? QStringLiteral("no length") : asset.error)};
    QString why;
    const auto into = WriteFolder::open(folder, &why);
    if (!into) return {{}, ErrorValue{QStringLiteral("file"), errno, why}};

    ErrorValue error;
    const std::optional<QByteArray> bytes =
        kind == SaveKind::gif
            ? gifBytes(video, asset, std::max(1, int(duration * gifRate)), progress, error)
            : photoBytes(video, asset, std::min(duration * 0.5, 0.05), error);
    if (!bytes) return {{}, error};

    // The name is taken only once the file is complete.
    const std::optional<QString> written =
        CheckedFile::writeNew(*into, name, kind == SaveKind::gif ? QStringLiteral(".gif") : QStringLiteral(".png"), *bytes);
    if (!written) return {{}, writeError(kind)};
    return {into->currentPath() + u'/' + *written, std::nullopt};
}
