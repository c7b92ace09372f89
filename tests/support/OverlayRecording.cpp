#include "support/OverlayRecording.h"

#include "player/PlaybackEngine.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

const TestRecording& overlayRecording() {
    static const TestRecording recording([] {
        TestRecording::Plan plan;
        plan.slots = 2;
        plan.seconds = 3;
        plan.width = 494;
        plan.height = 320;
        // FSD has driven 2.5 s on a straight road when the first clip starts; the second starts
        // a second into the right turn.
        plan.driveStarts = {leftSignal() + 2.5, rightSignal() + 6};
        return plan;
    }());
    return recording;
}

std::shared_ptr<PlaybackEngine> readyEngine(const TestRecording& r) {
    auto engine = PlaybackEngine::make(r.timeline, r.assets);
    std::optional<std::optional<QString>> ready;
    engine->whenReady([&](std::optional<QString> error) { ready = error; });
    if (!spinUntil([&] { return ready.has_value(); }, 30) || *ready) {
        ADD_FAILURE() << "the engine did not get ready";
        return nullptr;
    }
    return engine;
}
