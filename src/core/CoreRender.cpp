/*
 * Runs an export and repeats it when a clip's opening pictures fail to decode. Each attempt goes
 * through whichever renderer is installed, while the job stays registered so that a program-wide
 * stop can reach it. The registry and the renderer each have their own lock, and neither is held
 * while a render runs.
 */
#include "core/Core.h"

#include "media/ExportSession.h"
#include "media/SegmentReader.h"

#include <array>

namespace {
// Seconds that pieces starting at a clip's beginning move into their clip, by retry.
constexpr std::array<double, 8> kSkips{0, 0.5, 1.0, 1.5, 2.0, 3.0, 4.0, 6.0};
}  // namespace

Core::Rendered Core::render(const std::vector<Piece>& pieces, const RenderOptions& options, Job& job) {
    const Running running(job);
    std::vector<Piece> attempt = pieces;
    for (size_t retry = 0;; ++retry) {
        Rendered rendered = renderOnce(attempt, options, job);
        if (rendered.ok() || rendered.error->code != SegmentReader::kDecodeFailed || retry + 1 >= kSkips.size())
            return rendered;
        // A cancel that arrives during a failed attempt is answered as a stop, not as the decode
        // failure.
        if (job.cancel) return {{}, ExportSession::stoppedError()};
        // Every retry moves the caller's pieces, never the last attempt's.
        const double skip = kSkips[retry + 1];
        attempt = pieces;
        for (Piece& piece : attempt) {
            // A piece moves only if more than half a second of it remains. With ss 0 and dur 3,
            // the 2 s skip gives ss 2 and dur 1, while the 3 s skip leaves the piece unmoved.
            if (piece.ss <= 0.06 && piece.dur > skip + 0.5) {
                piece.ss += skip;
                piece.dur -= skip;
            }
        }
    }
}

Core::Rendered Core::renderOnce(const std::vector<Piece>& pieces, const RenderOptions& options, Job& job) {
    RenderAttempt attempt;
    {
        std::lock_guard lock(rendererLock_);
        // Copied out so that the lock is free during the render.
        attempt = renderer_;
    }
    if (!attempt) return {{}, renderError(3)};
    return attempt(pieces, options, job);
}

Core::Running::Running(Job& job) : job_(job) {
    Core& core = shared();
    std::lock_guard lock(core.runningLock_);
    core.running_.insert(&job_);
    // Insertion and this check share one lock with stopExports(), so a job is either found in the
    // set or sees the flag.
    if (core.stopping_) job_.cancel = true;
}

Core::Running::~Running() {
    Core& core = shared();
    std::lock_guard lock(core.runningLock_);
    core.running_.erase(&job_);
}

void Core::stopExports() {
    std::lock_guard lock(runningLock_);
    stopping_ = true;
    for (Job* job : running_) job->cancel = true;
}

void Core::setRenderer(RenderAttempt attempt) {
    std::lock_guard lock(rendererLock_);
    renderer_ = std::move(attempt);
}

ErrorValue Core::renderError(int code) {
    static const char* const messages[] = {"Could not start the edit.", "Could not read one of the clips.",
                                           "This computer could not start the export.", "Export failed."};
    const bool known = code >= 1 && code <= 4;
    return {QStringLiteral("zt"), code, known ? QString::fromLatin1(messages[code - 1]) : QString()};
}
