// The caches the program writes beside the footage and reads instead of it, as a damaged disk
// or another build may leave them: motion series, driver-assist rows, pitch tracks and the turn
// finder's reduced driving data.
#include "FuzzFiles.h"
#include "core/DriverAssistCache.h"
#include "core/EventTimeline.h"
#include "core/MotionCache.h"
#include "core/PitchStore.h"
#include "core/TurnFinder.h"
#include "media/MediaTime.h"
#include "platform/CheckedFile.h"

#include <QFile>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("ZENTREL_SUPPORT", QFile::encodeName(scratch() + QStringLiteral("/caches")).constData(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    // A clip that is not there: its caches are named by its name and a size of 0.
    const QString clip = scratch() + QStringLiteral("/2024-03-01_12-00-00-front.mp4");

    const QString motion = scratch() + QStringLiteral("/motion.json");
    CheckedFile::write(motion, bytes);
    MotionCache::load(motion);
    if (const auto assist = DriverAssistCache::load(motion)) {
        assist->spans(60);
        assist->usedFSD();
    }

    CheckedFile::write(PitchStore::cachePath(clip), bytes);
    PitchStore pitch;
    pitch.prepare({clip});
    pitch.offset(clip, 1.5);

    CheckedFile::write(TurnFinder::cachePath(clip), bytes);
    Slot slot;
    slot.urls[Camera::front] = clip;
    slot.rawDuration[Camera::front] = cm(60);
    slot.length = cm(60);
    TurnFinder::find({slot}, 0);
    return 0;
}
