/*
 * Exports a stretch of one camera's footage, cropped to the document's shape, with annotations and
 * watermark drawn in. `lay` turns timeline slots into a plan of back-to-back file pieces with
 * crop, scale and size, or gives an error. `run` gathers that plan and all drawing input into a
 * shared Drawing, then encodes on a background queue with it as the painter. Progress crosses
 * threads through an atomic polled by a timer, and the outcome returns on the main queue. Failures
 * found before encoding starts call `done` before `run` returns.
 */
#include "annotate/VellExport.h"

#include "annotate/VellRender.h"
#include "core/EventLoader.h"
#include "media/Asset.h"
#include "media/ExportSession.h"
#include "platform/Queue.h"
#include "platform/WriteFolder.h"
#include "render/ExportComposition.h"
#include "render/Renderer.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <memory>

namespace {
constexpr double kShortest = 0.05;  // a slot overlapping the range by no more is left out
constexpr double kProgressEvery = 0.2;

ErrorValue vellError(int code, const QString& message) { return {QStringLiteral("vell"), code, message}; }

// Halves away from zero, to an even number.
int even(double pixels) { return 2 * int(std::round(pixels / 2)); }

// What every picture is drawn with, captured once before the session starts.
struct Drawing {
    VellExport::Plan plan;
    std::vector<VellItem> items;  // the exported camera's
    std::vector<Turn> turns;      // the front camera's, else none
    QImage watermark;             // over the whole output, drawn once

    void paint(QPainter& p, const QImage& source, double t) const {
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.save();
        // From here to the restore, coordinates are editor units: a point p lands at (p - crop's
        // top left) * scale, so the crop's corner falls on the output's origin.
        p.scale(plan.scale, plan.scale);
        p.translate(-plan.crop.topLeft());
        p.drawImage(QRectF(0, 0, VellRender::width, plan.height), source);
        VellRender::Moment m;
        m.items = items;
        m.turns = turns;
        // `t` counts from the start of the exported video, while items and turns are timed on the
        // recording.
        m.time = plan.recordingTime(t);
        m.settled = false;
        m.frame = source;
        m.crop = plan.crop;
        m.px = plan.scale;
        m.height = plan.height;
        VellRender::draw(p, m);
        p.restore();
        // Drawn after the restore, because the watermark is already in output pixels.
        p.drawImage(QPointF(0, 0), watermark);
    }
};
}  // namespace

// Needs at least one piece, which `lay` ensures by refusing an empty plan, and pieces in order of
// `out`. With pieces at out 0, rec 50 and out 8, rec 62, an output time of 9 gives 62 + 1 = 63.
double VellExport::Plan::recordingTime(double t) const {
    // The last piece that has begun by `t` (a picture time may fall a hair before its start).
    const auto after = std::upper_bound(pieces.begin(), pieces.end(), t + 1e-6,
                                        [](double time, const Piece& piece) { return time < piece.out; });
    const Piece& piece = after == pieces.begin() ? pieces.front() : *std::prev(after);
    return piece.rec + (t - piece.out);
}

VellExport::Laid VellExport::lay(const std::vector<Slot>& slots, Camera camera, std::pair<double, double> range,
                                 const VellDoc& doc) {
    Plan plan;
    double cursor = 0;
    double nominal = 0;
    const double skip = EventLoader::skip().seconds();
    for (const Slot& slot : slots) {
        const double start = std::max(range.first, slot.startSec());
        const double end = std::min(slot.startSec() + slot.lengthSec(), range.second);
        const auto file = slot.urls.find(camera);
        // A slot with too little overlap or no file for this camera is passed over, and the
        // following pieces close up.
        if (end - start <= kShortest || file == slot.urls.end()) continue;
        const Asset asset = Asset::load(file->second);
        if (!asset.ok() || asset.naturalSize.isEmpty()) continue;
        // The place in the file: `skip` plus the offset into the slot. A slot starting at 40 with
        // a range from 50 is read from skip + 10.
        const double ss = skip + (start - slot.startSec());
        // A file may end before its slot does; the piece then takes only what is there.
        const double dur = std::min(end - start, asset.duration.seconds() - ss);
        if (dur <= 0) continue;
        plan.pieces.push_back({file->second, ss, dur, cursor, start});
        // Advances by the footage used and not by slot times, so gaps in the recording vanish from
        // the output while `start` keeps the recording time.
        cursor += dur;
        plan.natural = asset.naturalSize;
        if (nominal == 0) nominal = asset.frameRate;
    }
    if (plan.pieces.empty() || plan.natural.width() <= 0)
        return {std::nullopt, vellError(1, QStringLiteral("No ") + Cameras::label(camera) + QStringLiteral(" video in that stretch."))};
    // The editor height of the exported picture first; the crop is measured in it.
    plan.scale = plan.natural.width() / VellRender::width;
    plan.height = std::round(plan.natural.height() * VellRender::width / plan.natural.width());
    plan.crop = doc.crop(plan.height);
    // Even sides, as video with halved chroma needs. A 1440 by 1080 picture has an editor height
    // of 1086; its 9:16 crop is 607.5 by 1080 pixels and becomes 608 by 1080.
    plan.size = QSize(even(plan.crop.width() * plan.scale), even(plan.crop.height() * plan.scale));
    plan.rate = ExportComposition::rateOf(nominal);
    return {plan, std::nullopt};
}

void VellExport::run(const std::vector<Slot>& slots, Camera camera, std::pair<double, double> range, const VellDoc& doc,
                     const std::vector<Turn>& turns, const QString& folder, const QString& stem,
                     std::function<void(double)> progress, std::function<void(const Core::Rendered&)> done) {
    Laid laid = lay(slots, camera, range, doc);
    if (!laid.plan) {
        done({{}, laid.error});
        return;
    }
    // Shared because the paint closure uses it after `run` has returned.
    auto drawing = std::make_shared<Drawing>();
    drawing->plan = std::move(*laid.plan);
    // Refers to the plan in its new place; `laid.plan` has been moved from.
    const Plan& plan = drawing->plan;
    for (const VellItem& item : doc.items)
        if (item.camera() == camera) drawing->items.push_back(item);
    if (camera == Camera::front) drawing->turns = turns;
    drawing->watermark = QImage(plan.size, QImage::Format_ARGB32_Premultiplied);
    drawing->watermark.fill(Qt::transparent);
    {
        // Scoped so that the painter has finished before the image is used.
        QPainter p(&drawing->watermark);
        p.setRenderHint(QPainter::Antialiasing);
        VellRender::watermark(p, doc.mark, QSizeF(plan.size), VellRender::cg(doc.mark.logo).value_or(QImage()));
    }

    ExportSession::Plan session;
    session.size = plan.size;
    session.rate = plan.rate;
    for (const Piece& piece : plan.pieces) session.pieces.push_back({piece.file, cm(piece.ss), cm(piece.dur), {}});
    session.paint = [drawing](QPainter& p, const QImage& source, double t) { drawing->paint(p, source, t); };
    auto exporting = std::make_shared<ExportSession>(
        std::move(session), ExportSession::Settings{QString::fromLatin1(Renderer::kPreset), Renderer::kCrf, 0, 3, {}});
    if (!exporting->ok()) {
        done({{}, vellError(2, QStringLiteral("Export is not available."))});
        return;
    }

    // Written by the encoding thread and read by the timer.
    auto written = std::make_shared<std::atomic<double>>(0);
    // Has no parent, so the completion below must delete it. It is made only after the early
    // returns, which therefore have no timer to clean up.
    auto* ticker = new QTimer;
    ticker->setInterval(int(kProgressEvery * 1000));
    QObject::connect(ticker, &QTimer::timeout, ticker, [written, progress] {
        // The first report comes after 0.2 s and none is sent at the end, so a short export may
        // finish without any; completion is told by `done`.
        if (progress) progress(*written);
    });
    ticker->start();
    Queue::global(Queue::Quality::userInitiated, [exporting, written, folder, stem, ticker, done = std::move(done)] {
        // Lives until the closure ends, because the session is given the address of its cancel
        // flag.
        Core::Job job;
        const Core::Running running(job);
        QString why;
        Core::Rendered outcome;
        if (const auto into = WriteFolder::open(folder, &why)) {
            ExportSession::Written file = exporting->run(into, stem, [written](double share) { *written = share; }, &job.cancel);
            outcome = {file.path, file.error};
        } else {
            outcome = {{}, ErrorValue{QStringLiteral("file"), errno, why}};
        }
        // The timer is released and `done` called on the main queue, not on the encoding thread,
        // whether the export succeeded or failed.
        Queue::main([ticker, outcome = std::move(outcome), done] {
            ticker->deleteLater();
            done(outcome);
        });
    });
}
