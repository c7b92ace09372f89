#pragma once
#include "core/Core.h"
#include "media/ExportSession.h"
#include "media/PictureSink.h"
#include "render/Burn.h"

#include <QStringList>

#include <functional>
#include <memory>

// One render attempt of an export (Core::renderOnce): the composition of the pieces
// (ExportComposition), the overlays laid over it (burned-in annotation overlay in landscape,
// readout, product mark), the output folder, opened once and never through a link, and the
// export session writing into it (or the pictures handed to the still the options ask for), run
// once more after 2 s when its pictures cannot be decoded. The file takes its free name only
// when complete. Holds no state between attempts; any thread but the main one.
class Renderer {
public:
    // The x264 preset and quality of every export.
    static constexpr const char* kPreset = "veryfast";
    static constexpr int kCrf = 20;

    using PreparePitch = std::function<void(const QStringList& frontFiles)>;
    struct Settings {
        QString preset = QString::fromLatin1(kPreset);
        int crf = kCrf;
        int threads = 0;       // encoder threads; 0 lets x264 choose for the machine
        int compositors = 3;
        ExportSession::Opener open;                      // empty: the segment reader
        // Before a second session, ending early once `cancel` is set; empty: sleeps.
        std::function<void(double seconds, const std::atomic<bool>& cancel)> wait;
        std::function<void(const QString& line)> log;    // empty: standard error
        // Before the burned-in overlay is made, on the render's thread: gets the front clips of
        // the pieces (in piece order, repeats kept) and returns once their camera-pitch tracks
        // are known; empty, no pitch is measured.
        PreparePitch preparePitch;
    };

    explicit Renderer(Settings settings);

    Core::Rendered attempt(const std::vector<Core::Piece>& pieces, const Core::RenderOptions& options, Core::Job& job) const;

    // The overlays of an export of `pieces` over a picture of `size` lasting `total`, bottom to
    // top: the burned-in overlay (landscape, with the options' burn-in; `preparePitch` first),
    // the readout (`hud`; built on a thread of its own meanwhile) and the product mark (`wm`).
    // Blocks while it reads the clips; never on the main thread, where place names are looked up.
    static std::vector<std::shared_ptr<const Layer>> overlays(QSizeF size, double total,
                                                              const std::vector<Core::Piece>& pieces,
                                                              const Core::RenderOptions& options,
                                                              const PreparePitch& preparePitch);
    // The front clips' camera pitch, measured when the path is drawn at all (FSDPath::on).
    static void measurePitch(const QStringList& fronts);

    // Makes a renderer the app core's (start-up, before any export).
    static void install();
    static void install(Settings settings);

private:
    // The export sessions of one attempt: into an MP4 file in `folder`, or into the still the
    // options ask for.
    PictureSink::Written exportInto(const ExportSession::Plan& plan, const Core::RenderOptions& options,
                                    const std::shared_ptr<const WriteFolder>& folder, Core::Job& job) const;

    Settings settings_;
};
