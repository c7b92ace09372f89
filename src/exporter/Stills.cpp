/*
 * Turns exported pictures into a single GIF or PNG file and does the arithmetic around it: size
 * estimate, stretch cutting and scaling. A sink names the moments it wants through its sampling,
 * receives the pictures through add, and creates the file only in finish, from complete bytes.
 * Both sinks share one saving step and report their failures in the same wording.
 */
#include "exporter/Stills.h"

#include "media/FrameScaler.h"
#include "media/GifWriter.h"
#include "platform/CheckedFile.h"
#include "platform/WriteFolder.h"

#include <QBuffer>
#include <QImageWriter>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace {
// A GIF's or photo's bytes written into `folder` as `stem` + `extension`, or the first free name
// beside it, once complete.
PictureSink::Written save(SaveKind kind, const QString& folder, const QString& stem, const QByteArray& bytes) {
    QString why;
    const auto into = WriteFolder::open(folder, &why);
    // The code is errno as the failed open left it, so no call that may change errno can go
    // between the two.
    if (!into) return {{}, ErrorValue{QStringLiteral("file"), errno, why}};
    const QString extension = kind == SaveKind::gif ? QStringLiteral(".gif") : QStringLiteral(".png");
    const std::optional<QString> written = CheckedFile::writeNew(*into, stem, extension, bytes, &why);
    if (!written) return {{}, Stills::writeError(kind, why)};
    return {into->currentPath() + u'/' + *written, std::nullopt};
}

// Ten pictures a second over the pieces, within gifWidth x gifWidth, one palette, looping.
class GifSink final : public PictureSink {
public:
    GifSink(QString stem, QString folder) : stem_(std::move(stem)), folder_(std::move(folder)) {}

    ExportPictures::Sampling sampling(MediaTime length) const override {
        // Whole tenths only, rounded down so that no sample falls past the end: 2.57 s gives 25
        // pictures, at 0 to 2.4 s. An unknown, zero or very short length still gives one.
        const int64_t tenths = length.isNumeric() && length > MediaTime::zero()
                                   ? av_rescale_rnd(length.value(), Stills::gifRate, length.timescale(), AV_ROUND_DOWN)
                                   : 0;
        return {MediaTime::zero(), Stills::gifRate, std::max<int64_t>(1, tenths)};
    }
    std::optional<ErrorValue> add(const AVFrame* picture) override {
        // The size is known only once a picture arrives, so the first one fixes it for the whole
        // GIF. Without any picture the writer stays unset, which finish reports as an error.
        if (!writer_) writer_.emplace(Stills::gifSize({picture->width, picture->height}), Stills::gifRate);
        if (std::optional<ErrorValue> failed = writer_->add(picture)) return Stills::writeError(SaveKind::gif, failed->message);
        return std::nullopt;
    }
    Written finish() override {
        if (!writer_) return {{}, Stills::writeError(SaveKind::gif, QStringLiteral("no pictures"))};
        const GifWriter::Written gif = writer_->finish();
        if (gif.error) return {{}, Stills::writeError(SaveKind::gif, gif.error->message)};
        return save(SaveKind::gif, folder_, stem_, gif.bytes);
    }

private:
    const QString stem_, folder_;
    std::optional<GifWriter> writer_;  // made for the first picture's size
};

// The picture at the start of the pieces, at the output frame's size.
class PhotoSink final : public PictureSink {
public:
    PhotoSink(QString stem, QString folder) : stem_(std::move(stem)), folder_(std::move(folder)) {}

    ExportPictures::Sampling sampling(MediaTime) const override { return {MediaTime::zero(), 1, 1}; }
    std::optional<ErrorValue> add(const AVFrame* picture) override {
        FrameScaler scaler(SWS_BICUBIC);
        // QImage::copy crops to the picture's exact size; a null image stays null and is caught
        // before encoding.
        const QImage image =
            scaler.scale(picture, QSize(picture->width, picture->height)).copy(0, 0, picture->width, picture->height);
        // The PNG is encoded into memory here, so an encoding failure is reported by add and
        // finish has only the file to write.
        QBuffer buffer(&png_);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (image.isNull()) return Stills::writeError(SaveKind::photo, QStringLiteral("no memory for the picture"));
        if (!writer.write(image)) return Stills::writeError(SaveKind::photo, writer.errorString());
        return std::nullopt;
    }
    Written finish() override {
        if (png_.isEmpty()) return {{}, Stills::writeError(SaveKind::photo, QStringLiteral("no picture"))};
        return save(SaveKind::photo, folder_, stem_, png_);
    }

private:
    const QString stem_, folder_;
    QByteArray png_;
};
}  // namespace

// 4 s gives 2.92, rounded to 3; 0.5 s gives 0.365, which would round to 0 and is raised to 1.
int Stills::megabytes(double seconds) { return std::max(1, int(std::lround(seconds * 0.73))); }

double Stills::lengthOf(const std::vector<Core::Piece>& pieces) {
    double length = 0;
    for (const Core::Piece& piece : pieces) length += piece.dur;
    return length;
}

// With pieces of 3 s and 5 s, from = 2 and longer = 4, the stretch is 2 to 6: the first piece
// yields 1 s starting 2 s into it, the second its first 3 s. A stretch running past the end comes
// out shorter.
std::vector<Core::Piece> Stills::slice(const std::vector<Core::Piece>& pieces, double from, double longer) {
    const double to = from + longer;
    std::vector<Core::Piece> cut;
    double pos = 0;
    for (const Core::Piece& piece : pieces) {
        const double end = pos + piece.dur;
        const double lo = std::max(from, pos), hi = std::min(end, to);
        if (hi - lo > 0.04) cut.push_back({piece.file, piece.ss + (lo - pos), hi - lo});
        // Advances for skipped pieces too, since positions count from the start of the first
        // piece.
        pos = end;
    }
    return cut;
}

QSize Stills::gifSize(QSize size) {
    if (size.isEmpty()) return {};
    // The tighter side decides: 1920 x 1080 scales by min(1, 0.25, 0.44) to 480 x 270. The floor
    // of 1 below keeps a very thin picture, such as 4800 x 2, from rounding to a height of 0.
    const double scale = std::min({1.0, double(gifWidth) / size.width(), double(gifWidth) / size.height()});
    return {std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale)))};
}

ErrorValue Stills::writeError(SaveKind kind, const QString& why) {
    const QString what = QStringLiteral("The ") + SaveKinds::title(kind) + QStringLiteral(" could not be written");
    return {QStringLiteral("zt"), 5, why.isEmpty() ? what + u'.' : what + QStringLiteral(": ") + why + u'.'};
}

std::unique_ptr<PictureSink> Stills::sink(SaveKind kind, const QString& stem, const QString& folder) {
    // Every kind other than gif gets the PNG sink, just as saving gives it the ".png" extension.
    if (kind == SaveKind::gif) return std::make_unique<GifSink>(stem, folder);
    return std::make_unique<PhotoSink>(stem, folder);
}
