/*
 * Carries out an export from its pieces to the written result. attempt() builds the composition,
 * then the overlay layers, then a session plan, and hands the plan to exportInto(), which makes
 * either a video or a still and may run a second session. Failures come back as error values in
 * the result, and a failed composition or folder ends the work before any session starts.
 * install() connects all this to Core, which calls attempt() with a job; the job carries the
 * progress out and the cancel flag in.
 */
#include "render/Renderer.h"

#include "layers/LayerFrames.h"
#include "core/PitchStore.h"
#include "platform/Env.h"
#include "platform/WriteFolder.h"
#include "player/Balance.h"
#include "player/FSDPath.h"
#include "render/ExportComposition.h"
#include "render/Hud.h"
#include "render/OutputName.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

Renderer::Renderer(Settings settings) : settings_(std::move(settings)) {
    if (!settings_.wait) {
        // Sleeps in slices of 20 ms, so that a cancel ends the wait almost at once. The steady
        // clock keeps a change of the system time from stretching or cutting it.
        settings_.wait = [](double seconds, const std::atomic<bool>& cancel) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
            while (!cancel && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        };
    }
    if (!settings_.log) {
        settings_.log = [](const QString& line) {
            std::fputs(line.toUtf8().append('\n').constData(), stderr);
            std::fflush(stderr);
        };
    }
}

void Renderer::install() { install(Settings{}); }

void Renderer::install(Settings settings) {
    // The callback holds shared ownership, so the renderer lives as long as any copy of the
    // callback does. It is const because the same one serves every export.
    auto renderer = std::make_shared<const Renderer>(std::move(settings));
    Core::shared().setRenderer([renderer](const std::vector<Core::Piece>& pieces, const Core::RenderOptions& options,
                                          Core::Job& job) { return renderer->attempt(pieces, options, job); });
}

Core::Rendered Renderer::attempt(const std::vector<Core::Piece>& pieces, const Core::RenderOptions& options,
                                 Core::Job& job) const {
    // Nothing has been opened for writing yet, so an error here leaves nothing to tidy up.
    const ExportComposition::Built built = ExportComposition::build(pieces, options.vertical, Balance::on());
    if (built.error) return {{}, built.error};
    const ExportComposition& composition = *built.composition;
    const std::vector<std::shared_ptr<const Layer>> layers =
        overlays(QSizeF(composition.frame), composition.total, pieces, options, settings_.preparePitch);

    ExportSession::Plan plan;
    plan.size = composition.frame;
    plan.rate = composition.rate;
    plan.pieces = composition.sessionPieces();
    // With nothing to draw, the plan's overlay stays unset. Otherwise the callback shares
    // ownership of the frames and keeps them alive as long as the plan or a copy of it.
    if (!layers.empty()) {
        auto frames = std::make_shared<LayerFrames>(layers, composition.frame);
        plan.overlay = [frames](double t) { return frames->at(t); };
    }
    // Without the video composition, pictures go out as decoded: not scaled, coloured or overlaid.
    if (Env::has("ZT_NO_VC")) {
        plan.composite = false;
        // Unscaled pictures have the size of the clip, not that of the composition.
        plan.size = composition.firstClip;
    }

    std::shared_ptr<const WriteFolder> folder;
    // A still goes to its own sink, so it needs no folder and can't fail for lack of one.
    if (!options.still) {
        QString why;
        folder = WriteFolder::open(options.into ? *options.into : Core::shared().outDir(), &why);
        if (!folder) return {{}, ErrorValue{QStringLiteral("file"), errno, why}};
    }
    const PictureSink::Written written = exportInto(plan, options, folder, job);
    return {written.path, written.error};
}

void Renderer::measurePitch(const QStringList& fronts) {
    if (FSDPath::on()) PitchStore::shared().prepare(fronts);
}

// Returns the layers in a fixed order: the burned-in overlay, the readout, the watermark. Each may
// be missing, so the list can be empty.
std::vector<std::shared_ptr<const Layer>> Renderer::overlays(QSizeF size, double total,
                                                             const std::vector<Core::Piece>& pieces,
                                                             const Core::RenderOptions& options,
                                                             const PreparePitch& preparePitch) {
    // The readout is built on a thread of its own while the burned-in overlay is made here: its
    // place lookups wait for the geocoder and pause after each.
    std::future<std::shared_ptr<const Layer>> readout;
    if (options.hud) {
        std::vector<Hud::Piece> hudPieces;
        double start = 0;
        for (const Core::Piece& piece : pieces) {
            // Each piece starts where the ones before it end: lengths of 4, 6 and 5 s start at 0,
            // 4 and 10.
            hudPieces.push_back({piece.file, piece.dur, piece.ss, start});
            start += piece.dur;
        }
        // A video into the export folder fades the readout in; a still, or a video into a folder
        // given, does not.
        const bool ease = !options.into && !options.still;
        // Everything is captured by value, so the thread works on its own copies of the pieces and
        // options. If the code below throws, the future's destructor still waits for the thread.
        readout = std::async(std::launch::async, [=] {
            return Hud::layer(size, hudPieces, total, options.car, options.loc, options.place, ease, !options.vertical);
        });
    }

    std::vector<std::shared_ptr<const Layer>> added;
    QStringList files, fronts;
    for (const Core::Piece& piece : pieces) {
        files << piece.file;
        if (piece.file.endsWith(QLatin1String("-front.mp4"))) fronts << piece.file;
    }
    if (!options.vertical && options.burnIn) {
        // Runs before the burned-in layer is made, and gets only the front-camera files.
        if (preparePitch) preparePitch(fronts);
        std::vector<Burn::Piece> burnPieces;
        for (const Core::Piece& piece : pieces) burnPieces.push_back({piece.file, piece.ss, piece.dur});
        if (auto burned = Burn::layer(size, burnPieces, Burn::source(*options.burnIn, files))) added.push_back(burned);
    }
    std::optional<QRectF> card;
    // The future is valid only if a readout was asked for. get() waits for the thread, and an
    // empty result adds no layer.
    if (readout.valid())
        if (auto layer = readout.get()) {
            // Only the vertical card's place is handed to the watermark; in landscape it is told
            // of no card.
            if (options.vertical) card = layer->frame();
            added.push_back(layer);
        }
    if (options.wm) added.push_back(Hud::watermark(size, card));
    return added;
}

// Runs one session, or two if the first ends in a decode failure. A session that can't be set up
// and a stop return at once without a log line; other failures are logged first.
PictureSink::Written Renderer::exportInto(const ExportSession::Plan& plan, const Core::RenderOptions& options,
                                         const std::shared_ptr<const WriteFolder>& folder, Core::Job& job) const {
    const QString stem = OutputName::base(options.name);
    // Held at 0.99, since passing the last picture doesn't end the work: a still, for one, has yet
    // to be finished.
    const auto progress = [&job](double share) { job.pct = std::min(share, 0.99); };
    for (int session = 1;; ++session) {
        job.pct = 0;
        PictureSink::Written written;
        if (options.still) {
            // The pictures go to the still as they are composited: no video is made for it.
            const std::unique_ptr<PictureSink> sink = options.still(stem);
            const ExportPictures pictures(plan, settings_.open, settings_.compositors);
            const auto add = [&sink](const AVFrame* picture) { return sink->add(picture); };
            if (auto error = pictures.run(sink->sampling(pictures.length()), add, progress, &job.cancel))
                written.error = error;
            else
                written = sink->finish();
        } else {
            ExportSession exporting(plan, {settings_.preset, settings_.crf, settings_.threads, settings_.compositors, settings_.open});
            if (!exporting.ok()) return {{}, Core::renderError(3)};
            written = exporting.run(folder, stem, progress, &job.cancel);
        }
        // Success leaves the loop here, so everything below deals with an error.
        if (!written.error) return written;
        const ErrorValue& error = *written.error;
        if (error.code == ExportSession::kStopped) return written;
        settings_.log(QStringLiteral("[export] attempt %1: %2").arg(session).arg(error.text()));
        // A decode failure of the first session gets one more.
        if (session == 1 && error.code == SegmentReader::kDecodeFailed) {
            settings_.wait(2, job.cancel);
            // A cancel during the pause must be reported as a stop; `written` still holds the
            // decode failure.
            if (job.cancel) return {{}, ExportSession::stoppedError()};
            continue;
        }
        return written;
    }
}
