// What an export of an edit plays and the clip file at a time, on a generated recording of clips of unequal length with
// cameras missing from some of them; and the camera a stretch of the edit mostly shows.
#include "core/EventLoader.h"
#include "edit/EditModel.h"
#include "support/TestRecording.h"

#include <gtest/gtest.h>

#include <array>

namespace {
using Switch = EditState::Switch;

// Three clips of 2, 3 and 1.5 s (usable 1.95, 2.95, 1.45 from 0, 1.95 and 4.9), the back
// camera missing from the second and the left pillar from the third.
const TestRecording& recording() {
    // Built on the first call and shared by the later ones, so the clips are generated once for
    // these tests.
    static const TestRecording r([] {
        TestRecording::Plan plan;
        // The length depends on the slot alone, so cameras of one clip stay equally long. The
        // array has three entries, so the plan must not have a fourth slot.
        plan.vary = [](int slot, Camera, ClipPlan& clip) { clip.seconds = std::array{2.0, 3.0, 1.5}[size_t(slot)]; };
        plan.missing = {{1, Camera::back}, {2, Camera::leftPillar}};
        return plan;
    }());
    return r;
}

// An expected piece, its file named by slot and camera instead of by path. The start counts from
// the beginning of the file, 0.05 s later than the time within the clip: 0.5 s into the recording
// is 0.55 in the first file.
struct Want {
    int slot;
    Camera cam;  // whose file
    double ss;
    double dur;
};

void expectPieces(const std::vector<Core::Piece>& got, const std::vector<Want>& want) {
    const EventTimeline& tl = recording().timeline;
    // Ends this helper on a mismatch, before the loop could index past the shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("piece " + std::to_string(i));
        EXPECT_EQ(got[i].file, tl.slots[size_t(want[i].slot)].urls.at(want[i].cam));
        EXPECT_NEAR(got[i].ss, want[i].ss, 1e-6);
        EXPECT_NEAR(got[i].dur, want[i].dur, 1e-6);
    }
}
}  // namespace

// The numbers expected below rest on these: 1.95 + 2.95 = 4.9 and 4.9 + 1.45 = 6.35. If this
// fails, look at the recording before the piece code.
TEST(EditPieces, TheGeneratedRecordingHasTheClipsThePiecesAssume) {
    const EventTimeline& tl = recording().timeline;
    ASSERT_EQ(tl.slots.size(), 3u);
    EXPECT_NEAR(tl.slots[1].startSec(), 1.95, 1e-6);
    EXPECT_NEAR(tl.slots[2].startSec(), 4.9, 1e-6);
    EXPECT_NEAR(tl.totalSec(), 6.35, 1e-6);
    EXPECT_FALSE(tl.slots[1].urls.count(Camera::back));
    EXPECT_FALSE(tl.slots[2].urls.count(Camera::leftPillar));
}

TEST(EditPieces, RangesSplitAtSwitchesAndClipsFromTheRightFiles) {
    const Switch front{0, Camera::front};
    struct Case {
        const char* name;
        std::vector<Switch> switches;
        std::vector<TimeRange> ranges;
        std::optional<Camera> camera;
        std::vector<Want> want;
    };
    // Length is judged after splitting at clip borders: 1.92 to 1.98 is 0.06 s long, but the
    // border at 1.95 leaves two parts of 0.03 s and neither is played. A range from 5 starts 0.1 s
    // into the third clip, so at 0.15 in its file. A given camera overrides the switches; without
    // one they decide.
    const std::vector<Case> cases{
        {"no ranges", {front}, {}, std::nullopt, {}},
        {"across three clips", {front}, {{0.5, 6}}, std::nullopt,
         {{0, Camera::front, 0.55, 1.45}, {1, Camera::front, 0.05, 2.95}, {2, Camera::front, 0.05, 1.1}}},
        {"a switch to a camera the next clip lacks", {front, {1.0, Camera::back}}, {{0.5, 3}}, std::nullopt,
         {{0, Camera::front, 0.55, 0.5}, {0, Camera::back, 1.05, 0.95}, {1, Camera::front, 0.05, 1.05}}},
        {"switches within a millisecond of the ends split nothing",
         {front, {0.5005, Camera::back}, {2.9995, Camera::leftPillar}}, {{0.5, 3}}, std::nullopt,
         {{0, Camera::front, 0.55, 1.45}, {1, Camera::front, 0.05, 1.05}}},
        {"0.02 s before a clip's end is left out", {front}, {{1.93, 3}}, std::nullopt,
         {{1, Camera::front, 0.05, 1.05}}},
        {"one camera for all, the front file where a clip lacks it", {front, {1, Camera::back}}, {{0, 6.35}},
         Camera::leftPillar,
         {{0, Camera::leftPillar, 0.05, 1.95}, {1, Camera::leftPillar, 0.05, 2.95}, {2, Camera::front, 0.05, 1.45}}},
        {"ranges in the order given", {front}, {{5, 6}, {0, 1}}, std::nullopt,
         {{2, Camera::front, 0.15, 1}, {0, Camera::front, 0.05, 1}}},
        {"nothing long enough to play", {front}, {{1.92, 1.98}, {4.0, 4.03}}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectPieces(EditModel::pieces(recording().timeline, c.switches, c.ranges, c.camera), c.want);
    }
}

TEST(EditPieces, TheClipFileAtATimeIsTheCamerasOrElseTheFrontOne) {
    const EventTimeline& tl = recording().timeline;
    EXPECT_EQ(EditModel::clipFileAt(tl, 1.0, Camera::back), tl.slots[0].urls.at(Camera::back));
    // The border time belongs to the clip that starts there, and that clip has no back camera.
    EXPECT_EQ(EditModel::clipFileAt(tl, 1.95, Camera::back), tl.slots[1].urls.at(Camera::front));
    // A time past the end of 6.35 s is answered from the last clip, which lacks the left pillar.
    EXPECT_EQ(EditModel::clipFileAt(tl, 99, Camera::leftPillar), tl.slots[2].urls.at(Camera::front));
    EXPECT_FALSE(EditModel::clipFileAt(EventTimeline{}, 1, Camera::front));
}

TEST(EditPieces, TheCameraAStretchMostlyShows) {
    struct Case {
        std::vector<Switch> switches;
        double a, b;
        Camera want;
    };
    // Only time inside the stretch counts. In the tie each camera has 5 s, and back wins as the
    // lower camera number. Before the first switch the answer is front, unlike camAt, which
    // extends the first switch's camera backwards. In the last row the left repeater has 4 + 4 s
    // against 2 s.
    const std::vector<Case> cases{
        {{{0, Camera::front}, {12, Camera::back}}, 10, 20, Camera::back},  // 8 s against 2 s
        {{{30, Camera::back}}, 10, 20, Camera::front},                     // nothing on screen there
        {{{0, Camera::rightPillar}, {15, Camera::back}}, 10, 20, Camera::back},  // a tie: camera order
        {{{0, Camera::leftRepeater}, {4, Camera::front}, {6, Camera::leftRepeater}}, 0, 10, Camera::leftRepeater},
    };
    for (const Case& c : cases) EXPECT_EQ(EditModel::dominant(c.switches, c.a, c.b), c.want);
}
