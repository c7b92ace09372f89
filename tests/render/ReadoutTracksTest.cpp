// The readout's sampling of the driving data into keyframe tracks: keyframes per piece, the
// values of each record, pieces without data, the fade-in, and the place lookups on a fake
// geocoder and clock.
#include "ReadoutClips.h"
#include "render/ReadoutTracks.h"
#include "support/EventLoop.h"
#include "support/FakePlaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <limits>

namespace {
using ReadoutClips::driving;

std::optional<ReadoutTracks> sampled(const std::vector<Hud::Piece>& pieces, bool loc = false, const QString& place = {},
                                     bool ease = false) {
    double total = 0;
    for (const Hud::Piece& p : pieces) total = std::max(total, p.start + p.dur);
    return ReadoutTracks::sample(pieces, total, loc, place, ease);
}

// Sampling run off the main thread while the main thread answers the lookups.
std::optional<ReadoutTracks> sampledAway(const std::vector<Hud::Piece>& pieces, bool loc, const QString& place) {
    auto result = std::async(std::launch::async, [&] { return sampled(pieces, loc, place); });
    spinUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60);
    return result.get();
}

std::vector<DriveState> steady(int n, const DriveState& d) { return std::vector<DriveState>(size_t(n), d); }
}  // namespace

TEST(ReadoutTracks, KeyframesEveryTenthOfASecondOfEachPiece) {
    const QString clip = ReadoutClips::front("steady", steady(40, driving(30)));
    for (const auto& [dur, count] : std::vector<std::pair<double, size_t>>{{1.0, 11}, {0.5, 5}, {2.0, 20}, {0.3, 3}, {0.25, 3}}) {
        const auto tracks = sampled({{clip, dur, 0.05, 0}});
        ASSERT_TRUE(tracks) << dur;
        EXPECT_EQ(tracks->size(), count) << dur;
    }
    // A piece of no length adds no keyframe, so the next piece's first key time is not doubled.
    const auto joined = sampled({{clip, 0.5, 0, 0}, {clip, 0, 1, 0.5}, {clip, 0.3, 2, 0.5}});
    ASSERT_TRUE(joined);
    ASSERT_EQ(joined->size(), 8u);
    EXPECT_DOUBLE_EQ(joined->times[5], 0.5);
    EXPECT_NEAR(joined->times[6], 0.6, 1e-9);
    EXPECT_FALSE(sampled({{clip, 0, 0, 0}}));  // no keyframe at all
    // Key times are fractions of the export's length, those past its end held at 1.
    const auto clamped = ReadoutTracks::sample({{clip, 1, 0, 0}}, 0.5, false, {}, false);
    ASSERT_TRUE(clamped);
    EXPECT_DOUBLE_EQ(clamped->keyTimes[2], 0.4);
    EXPECT_DOUBLE_EQ(clamped->keyTimes.back(), 1);
    EXPECT_FALSE(ReadoutTracks::sample({{clip, 1, 0, 0}}, 0, false, {}, false));
}

TEST(ReadoutTracks, EachRecordsValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        DriveState d;
        QString speed, gear, assist;
        double assistOn;
        QString heading;
    };
    auto with = [](DriveState d, auto change) {
        change(d);
        return d;
    };
    const std::vector<Case> cases{
        {with(driving(0), [](DriveState& d) { d.speed = 13.4112f; d.gear = 2; d.ap = 1; }), "30", "R", "FSD", 1, "E"},
        {with(driving(0), [](DriveState& d) { d.speed = 0.2235f; d.gear = 0; d.ap = 2; }), "0", "P", "Autosteer", 1, "E"},
        {with(driving(45), [](DriveState& d) { d.gear = 3; d.ap = 3; d.heading = 180; }), "45", "N", "TACC", 1, "S"},
        {with(driving(45), [](DriveState& d) { d.gear = 4; d.ap = 4; }), "45", "", "", 1, "E"},
        {with(driving(45), [](DriveState& d) { d.gear = -1; d.ap = 0; d.lat = 0; d.lon = 0; }), "45", "", "", 0, ""},
        {with(driving(45), [nan](DriveState& d) { d.speed = float(nan); d.heading = nan; }), "", "D", "", 0, ""},
        {with(driving(45), [](DriveState& d) { d.speed = 1e30f; }), "", "D", "", 0, "E"},
    };
    std::vector<DriveState> records;
    for (const Case& c : cases) records.push_back(c.d);
    const auto tracks = sampled({{ReadoutClips::front("cases", records), double(cases.size()) / 10 - 0.05, 0, 0}});
    ASSERT_TRUE(tracks);
    ASSERT_EQ(tracks->size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(tracks->speedTexts[i], cases[i].speed) << i;
        EXPECT_EQ(tracks->gearTexts[i], cases[i].gear) << i;
        EXPECT_EQ(tracks->assistTexts[i], cases[i].assist) << i;
        EXPECT_EQ(tracks->assistOn[i], cases[i].assistOn) << i;
        EXPECT_EQ(tracks->headings[i], cases[i].heading) << i;
        EXPECT_EQ(tracks->shown[i], 1) << i;
    }
}

TEST(ReadoutTracks, SignalsPedalsAndWheel) {
    DriveState left = driving(20), right = driving(20), pressed = driving(20), braking = driving(20);
    left.left = true;
    left.steer = 90;
    right.right = true;
    right.steer = std::numeric_limits<float>::quiet_NaN();
    pressed.pedal = 150;
    braking.brake = true;
    braking.pedal = 50;
    const auto tracks = sampled({{ReadoutClips::front("pedals", {left, right, pressed, braking}), 0.4, 0, 0}});
    ASSERT_TRUE(tracks);
    EXPECT_EQ(tracks->leftOn, (std::vector<double>{1, 0, 0, 0}));
    EXPECT_EQ(tracks->rightOn, (std::vector<double>{0, 1, 0, 0}));
    EXPECT_DOUBLE_EQ(tracks->wheelAngles[0], -M_PI / 2);  // turned right: clockwise
    EXPECT_EQ(tracks->wheelAngles[1], 0);                 // not a number: upright
    EXPECT_EQ(tracks->brakeLevels, (std::vector<double>{0.001, 0.001, 0.001, 1}));
    EXPECT_EQ(tracks->pedalLevels, (std::vector<double>{0.001, 0.001, 1, 0.5}));
}

TEST(ReadoutTracks, TrendsFollowTheSetting) {
    // Speeding up under FSD with no pedal: the car's measured change of speed.
    std::vector<DriveState> records;
    for (int i = 0; i < 30; ++i) {
        DriveState d = driving(20 + i);
        d.ap = 1;
        records.push_back(d);
    }
    const QString clip = ReadoutClips::front("trend", records);
    const auto on = sampled({{clip, 1, 1, 0}});
    ASSERT_TRUE(on);
    EXPECT_EQ(on->trendOn.front(), 1);
    EXPECT_EQ(on->trendOff.front(), 0);
    EXPECT_GT(on->accelLevels.front(), 0.1);
    EXPECT_EQ(on->decelLevels.front(), 0.001);

    ScopedDefault off("trend", "off");
    const auto without = sampled({{clip, 1, 1, 0}});
    ASSERT_TRUE(without);
    EXPECT_EQ(without->trendOn.front(), 0);
    EXPECT_EQ(without->trendOff.front(), 1);
    EXPECT_EQ(without->accelLevels.front(), 0.001);
}

TEST(ReadoutTracks, PiecesWithoutDataShowNothingButKeepTheirTime) {
    const QString silent = ReadoutClips::withoutData("silent", 20);
    const QString data = ReadoutClips::front("after", steady(20, driving(30)));
    EXPECT_FALSE(sampled({{silent, 1, 0, 0}, {"/nowhere/missing-front.mp4", 1, 0, 1}}));

    // A missing file and a clip without data, then data: hidden over the first two, eased in
    // over six keyframes of the third, which starts when the earlier two have run.
    const auto tracks = sampled({{"/nowhere/missing-front.mp4", 0.5, 0, 0}, {silent, 0.5, 0, 0.5}, {data, 1, 0, 1}},
                                false, {}, true);
    ASSERT_TRUE(tracks);
    ASSERT_EQ(tracks->size(), 21u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(tracks->shown[i], 0);
        EXPECT_EQ(tracks->speedTexts[i], "");
        EXPECT_EQ(tracks->brakeLevels[i], 0.001);
        EXPECT_EQ(tracks->trendOff[i], 1);
    }
    EXPECT_DOUBLE_EQ(tracks->times[10], 1.0);
    EXPECT_EQ(tracks->speedTexts[10], "30");
    const std::vector<double> ramp(tracks->shown.begin() + 10, tracks->shown.begin() + 17);
    EXPECT_EQ(ramp, (std::vector<double>{0, 0.2, 0.4, 0.6, 0.8, 1, 1}));

    // The clip of another camera reads its front sibling's data.
    QString back = data;
    back.replace("-front.mp4", "-back.mp4");
    const auto fromBack = sampled({{back, 0.5, 0, 0}});
    ASSERT_TRUE(fromBack);
    EXPECT_EQ(fromBack->speedTexts.front(), "30");
}

TEST(ReadoutTracks, EasingRampsOverTheNextFiveSamplesWithoutRestartingInsideARamp) {
    const std::vector<std::pair<std::vector<double>, std::vector<double>>> cases{
        {{1, 1, 1, 1, 1, 1, 1, 0, 1, 1}, {0, 0.2, 0.4, 0.6, 0.8, 1, 1, 0, 0, 0.2}},
        // A gap inside the ramp keeps its 0 and the ramp goes on past it.
        {{1, 0, 1, 1, 1, 1, 1, 1}, {0, 0, 0.4, 0.6, 0.8, 1, 1, 1}},
        {{0, 1, 1, 0, 0, 1, 1, 1}, {0, 0, 0.2, 0, 0, 0.8, 1, 1}},
        {{0, 0, 1}, {0, 0, 0}},
    };
    for (const auto& [shown, eased] : cases) {
        std::vector<double> values = shown;
        ReadoutTracks::easeIn(values);
        EXPECT_EQ(values, eased) << ::testing::PrintToString(shown);
    }
}

TEST(ReadoutTracks, PlacesLookedUpEveryTwentySecondsWithAPauseAfterEach) {
    FakeGeocoder fake;
    FakeClock clock;
    int calls = 0;
    fake.answer = [&calls](double, double) {
        // The second lookup finds nothing: the place before it stays.
        ++calls;
        return calls == 2 ? std::vector<Geocoder::Placemark>{}
                          : std::vector<Geocoder::Placemark>{{QString("Street %1").arg(calls), "Town"}};
    };
    std::vector<DriveState> records;
    for (int i = 0; i < 600; ++i) {
        DriveState d = driving(30);
        d.lat = 37 + i * 0.01;  // a new cell at every keyframe
        if (i >= 100 && i < 250) d.lat = d.lon = 0;  // no position from 10 s to 25 s
        records.push_back(d);
    }
    const QString clip = ReadoutClips::front("drive-60s", records);
    const auto tracks = sampledAway({{clip, 60, 0, 0}}, true, "Start");
    ASSERT_TRUE(tracks);
    ASSERT_EQ(tracks->size(), 600u);
    const auto asked = fake.asked();
    ASSERT_EQ(asked.size(), 3u);
    // At keyframes 0, 250 (the first with a position 20 s on) and 450.
    EXPECT_NEAR(asked[0].first, 37.00, 1e-9);
    EXPECT_NEAR(asked[1].first, 39.50, 1e-9);
    EXPECT_NEAR(asked[2].first, 41.50, 1e-9);
    EXPECT_EQ(clock.sleeps(), (std::vector<double>{1.1, 1.1, 1.1}));
    EXPECT_EQ(tracks->places[0], "Street 1, Town");
    EXPECT_EQ(tracks->places[449], "Street 1, Town");
    EXPECT_EQ(tracks->places[450], "Street 3, Town");

    const auto off = sampledAway({{clip, 60, 0, 0}}, false, "Start");
    ASSERT_TRUE(off);
    EXPECT_EQ(fake.lookups(), 3);
    EXPECT_EQ(off->places[300], "Start");
}

// With the default geocoder, which never answers, an export neither asks nor pauses: an hour
// of footage would otherwise wait over three minutes before its first picture.
TEST(ReadoutTracks, NoLookupsOrPausesWithoutAGeocoderThatAnswers) {
    FakeClock clock;
    std::vector<DriveState> records(600, driving(30));
    const QString clip = ReadoutClips::front("drive-60s-default", records);
    const auto tracks = sampledAway({{clip, 60, 0, 0}}, true, "Start");
    ASSERT_TRUE(tracks);
    EXPECT_TRUE(clock.sleeps().empty());
    EXPECT_EQ(tracks->places[599], "Start");
}
