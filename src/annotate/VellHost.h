#pragma once
#include "core/TurnFinder.h"

#include <memory>
#include <vector>

class PlaybackEngine;
class Scrub;

// What the annotation workspace reads of the window it works in: the engine and the turns found
// of the recording on screen, the scrub bar, playing and pausing as the window does, and whether
// the window's cut editing is on. The window's workspace part answers from the window's other
// parts; tests answer with their own. Main thread only.
class VellHost {
public:
    virtual ~VellHost() = default;
    // The engine of the recording on screen; none while none is.
    virtual std::shared_ptr<PlaybackEngine> engine() const = 0;
    // The recording's turn-signal manoeuvres under FSD found so far.
    virtual const std::vector<Turn>& turns() const = 0;
    // The transport bar's scrub bar; none without one.
    virtual Scrub* scrub() const = 0;
    virtual void togglePlay() = 0;
    virtual bool editMode() const = 0;
};
