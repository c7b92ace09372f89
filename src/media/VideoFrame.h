#pragma once
#include "media/Av.h"

#include <cstdint>

// One decoded picture as a player shows it. Immutable once made; shared between the player
// and the views that show it, so presenting is swapping a pointer.
struct VideoFrame {
    av::Frame picture;        // as the decoder gave it (yuv420p for camera files), not converted
    double sourceTime = 0;    // its presentation time in the file, seconds
    uint64_t id = 0;          // unique per decoded picture in the process, for caches keyed on it
};
