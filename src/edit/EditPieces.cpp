// The camera files behind an edit: the stretches an export of it plays, the clip file at a time,
// and the camera a stretch of the edit mostly shows.
#include "edit/EditModel.h"

#include "core/EventLoader.h"
#include "core/EventTimeline.h"

#include <array>

std::vector<Core::Piece> EditModel::pieces(const EventTimeline& timeline,
                                           const std::vector<EditState::Switch>& switches,
                                           const std::vector<TimeRange>& ranges, std::optional<Camera> camera) {
    // Added to each offset into a file below, but not to the piece's length.
    const double skip = EventLoader::skip().seconds();
    std::vector<Core::Piece> out;
    for (const auto& [s, e] : ranges) {
        // The split points of one range: (10,20) with a switch at 14 gives 10, 14, 20, so two
        // parts. Switches within a millisecond of either end make no split. The points are not
        // sorted here, so the switches must come in ascending time.
        std::vector<double> points{s};
        if (!camera)
            for (const EditState::Switch& sw : switches)
                if (sw.t > s + 0.001 && sw.t < e - 0.001) points.push_back(sw.t);
        points.push_back(e);
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const double p = points[i], q = points[i + 1];
            // No switch lies inside a part beyond that millisecond, so the camera at its start
            // serves for all of it.
            const Camera cam = camera.value_or(EditState::camAt(switches, p));
            for (const Slot& slot : timeline.slots) {
                const double start = std::max(p, slot.startSec());
                const double end = std::min(slot.startSec() + slot.lengthSec(), q);
                // Also drops clips that miss the part altogether, whose overlap comes out zero or
                // negative.
                if (end - start < 0.04) continue;
                auto file = slot.urls.find(cam);
                if (file == slot.urls.end()) file = slot.urls.find(Camera::front);
                if (file == slot.urls.end()) continue;
                // Timeline time becomes time in the file: a part from 75 to 80 in a clip starting
                // at 60 plays from 15 plus `skip`, for 5 s.
                out.push_back({file->second, start - slot.startSec() + skip, end - start});
            }
        }
    }
    return out;
}

std::optional<QString> EditModel::clipFileAt(const EventTimeline& timeline, double t, Camera camera) {
    if (timeline.slots.empty()) return std::nullopt;
    const Slot& slot = timeline.slots[size_t(timeline.slotIndex(t))];
    for (Camera c : {camera, Camera::front})
        if (const auto file = slot.urls.find(c); file != slot.urls.end()) return file->second;
    return std::nullopt;
}

Camera EditModel::dominant(const std::vector<EditState::Switch>& switches, double a, double b) {
    // Seconds per camera, indexed by raw camera number, so those numbers must stay below the count
    // of cameras.
    std::array<double, Cameras::allCases.size()> onScreen{};
    for (size_t i = 0; i < switches.size(); ++i) {
        const double start = std::max(switches[i].t, a);
        // A switch lasts until the next one, the last until `b`. With switches at 0 and 4, the
        // stretch [2,10] gives the first camera 2 s and the second 6 s.
        const double end = std::min(i + 1 < switches.size() ? switches[i + 1].t : b, b);
        if (end > start) onScreen[size_t(Cameras::raw(switches[i].cam))] += end - start;
    }
    Camera best = Camera::front;
    double longest = 0;
    for (Camera cam : Cameras::allCases) {
        // Strictly greater, so a tie stays with the earlier camera.
        if (onScreen[size_t(Cameras::raw(cam))] > longest) {
            longest = onScreen[size_t(Cameras::raw(cam))];
            best = cam;
        }
    }
    return best;
}
