/*
 * Samples one loop of the drive script in steps of 1/36 s, so sample 90 is 2.5 s, and stops at the
 * first match.
 */
#include "DriveMoments.h"

#include "DriveScript.h"

#include <stdexcept>

namespace {
double signalled(bool left) {
    const DriveScript script(1);
    for (int i = 0; i < int(script.loopLength() * 36); ++i) {
        const DriveState s = script.state(i / 36.0);
        if (s.ap == 1 && (left ? s.left : s.right)) return i / 36.0;
    }
    throw std::logic_error("no signalled turn");
}
}  // namespace

double leftSignal() { return signalled(true); }
double rightSignal() { return signalled(false); }
