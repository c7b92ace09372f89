/*
 * Measures the clips, derives one frame and rate from them, then lays the pieces end to end.
 * build() makes two passes because no picture can be placed before the largest clip is known;
 * sessionPieces() later turns the result into the export session's input.
 */
#include "render/ExportComposition.h"

#include "media/Asset.h"
#include "media/Av.h"
#include "player/Balance.h"

#include <QFileInfo>
#include <QHash>

#include <cmath>

// Halving, flooring and doubling keeps both sides even. In portrait a height of 1876 gives 1876 x
// 9 / 32 = 527.6, so the width is 1054.
QSize ExportComposition::commonFrame(QSize largest, bool vertical) {
    const int h = 2 * (largest.height() / 2);
    const int w = vertical ? 2 * int(std::floor(h * 9.0 / 16.0 / 2.0)) : 2 * (largest.width() / 2);
    return {w, h};
}

// In portrait the horizontal offset may be negative, which cuts both sides equally: 1280x960 in a
// 540x960 frame has k = 1 and an offset of -370.
QTransform ExportComposition::placement(QSize clip, QSize frame, bool vertical) {
    const double w = clip.width(), h = clip.height(), W = frame.width(), H = frame.height();
    const double k = vertical ? H / h : std::min(W / w, H / h);
    return QTransform(k, 0, 0, k, (W - k * w) / 2, (H - k * h) / 2);
}

// A nominal rate of 0, left when no clip gives one, also becomes 24.
int ExportComposition::rateOf(double nominal) { return std::max(int(std::lround(nominal)), 24); }

namespace {
// Why a clip cannot be used: its open error as FFmpeg gives it, or "zt" 2 when it opens but has
// no usable video (or is no regular file).
ErrorValue unusable(const QString& file) {
    // A missing file is still tried, so that the error carries the reason for the failed opening;
    // `code` stays 0 when nothing was tried.
    QString why;
    int code = 0;
    const QFileInfo info(file);
    // A FIFO or device is never opened: it could wait for ever.
    if ((!info.exists() || info.isFile()) && !av::openInput(file, &why, &code) && code != 0)
        return {QStringLiteral("media"), code, QStringLiteral("Could not open ") + file + QStringLiteral(": ") + why};
    return Core::renderError(2);
}
}  // namespace

ExportComposition::Built ExportComposition::build(const std::vector<Core::Piece>& pieces, bool vertical, bool balance) {
    if (pieces.empty()) return {std::nullopt, Core::renderError(1)};
    QHash<QString, Asset> clips;
    QSize largest(0, 0);
    double nominal = 0;
    for (const Core::Piece& piece : pieces) {
        if (clips.contains(piece.file)) continue;
        Asset asset = Asset::load(piece.file);
        if (!asset.ok() || asset.naturalSize.isEmpty()) return {std::nullopt, unusable(piece.file)};
        // Width and height grow separately, so the result may match no single clip: 1280x960 and
        // 1448x938 give 1448x960.
        largest = largest.expandedTo(asset.naturalSize);
        if (nominal == 0) nominal = asset.frameRate;
        clips.insert(piece.file, std::move(asset));
    }

    ExportComposition c;
    c.frame = commonFrame(largest, vertical);
    c.firstClip = commonFrame(clips[pieces.front().file].naturalSize, false);
    c.rate = rateOf(nominal);
    c.balanced = balance;
    MediaTime cursor = MediaTime::zero();
    for (const Core::Piece& piece : pieces) {
        const Asset& clip = clips[piece.file];
        const MediaTime from = MediaTime::fromSeconds(piece.ss, kTimescale), dur = MediaTime::fromSeconds(piece.dur, kTimescale);
        // The clip's own start is added only for reading. The range check below uses `from`, which
        // counts from the first picture as `duration` does.
        const MediaTime ss = clip.start + from;
        // A start equal to the clip's duration is refused too, as no picture would be left to
        // show.
        if (!from.isNumeric() || !dur.isNumeric() || from < MediaTime::zero() || dur < MediaTime::zero() ||
            !(from < clip.duration)) {
            return {std::nullopt, ErrorValue{QStringLiteral("media"), AVERROR(EINVAL),
                                             QStringLiteral("The piece from %1 s lies outside %2.")
                                                 .arg(piece.ss).arg(QFileInfo(piece.file).fileName())}};
        }
        c.total += piece.dur;
        c.track.push_back({piece.file, ss, dur});
        std::optional<Balance::Curve> curve = balance ? Balance::shared().read(piece.file) : std::nullopt;
        // The cursor adds up the rounded 1/90000 s lengths, so each stretch begins exactly where
        // the one before it ends, while `total` sums the unrounded seconds.
        c.instructions.emplace_back(BalanceInstruction::TimeRange{cursor, dur}, 1,
                                    placement(clip.naturalSize, c.frame, vertical), std::move(curve));
        cursor += dur;
    }
    return {std::move(c), std::nullopt};
}

std::vector<ExportSession::Piece> ExportComposition::sessionPieces() const {
    std::vector<ExportSession::Piece> pieces;
    for (size_t i = 0; i < track.size(); ++i) {
        // Segment and instruction are paired by index, which holds because build() appends one of
        // each per piece; keep both lists in step.
        const BalanceInstruction& instruction = instructions[i];
        std::optional<ColorCurve::Tables> curve;
        if (instruction.curve) curve = Balance::filter(*instruction.curve);
        if (curve && ColorCurve::isIdentity(*curve)) curve.reset();
        pieces.push_back({track[i].file, track[i].ss, track[i].duration, {instruction.transform, std::move(curve)}});
    }
    return pieces;
}
