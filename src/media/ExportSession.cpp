/*
 * Joins the picture stages to the encoder: each composited picture goes straight into
 * Encoder::write() on the calling thread, and the file is finished only when all have been
 * written.
 */
#include "media/ExportSession.h"

// The plan is moved into pictures_, so encoder_ reads it back from there; this relies on pictures_
// being declared first.
ExportSession::ExportSession(Plan plan, Settings settings)
    : pictures_(std::move(plan), std::move(settings.open), settings.compositors),
      encoder_({pictures_.plan().size, pictures_.plan().rate, settings.preset, settings.crf, settings.threads}),
      every_(pictures_.everyPicture()) {}

ExportSession::Written ExportSession::run(std::shared_ptr<const WriteFolder> folder, const QString& stem,
                                          const std::function<void(double)>& progress, const std::atomic<bool>* cancel) {
    if (every_.count <= 0) return {{}, ErrorValue{QStringLiteral("media"), AVERROR(EINVAL), QStringLiteral("The export is empty.")}};
    if (auto error = encoder_.open(std::move(folder), stem)) return {{}, error};
    const auto encode = [this](const AVFrame* picture) { return encoder_.write(picture); };
    if (auto error = pictures_.run(every_, encode, progress, cancel)) {
        // Needed for a cancel or a decoding failure, which the encoder has not heard of.
        encoder_.abandon();
        return {{}, error};
    }
    if (auto error = encoder_.finish()) return {{}, error};
    return {encoder_.path(), std::nullopt};
}
