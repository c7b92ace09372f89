#pragma once
#include "support/DriveMoments.h"
#include "support/TestRecording.h"

#include <memory>

class PlaybackEngine;

// Six cameras at the front camera's proportions (494 x 320, so the editor height is 938) in
// two 3 s clips of one drive under FSD: the first with the left signal on before its turn,
// the second with the right signal on through the start of its turn. Made once per program.
const TestRecording& overlayRecording();
// An engine over the recording once every camera is ready; null (with a failure) otherwise.
std::shared_ptr<PlaybackEngine> readyEngine(const TestRecording& recording);
