// The motion model: robust scores, marks, incidents and automatic camera angles, on readings
// laid out by hand; and the "motion" and "sens" settings.
#include "core/MotionModel.h"
#include "core/MotionSettings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {
using Series = std::vector<double>;

// `count` zero readings with `spikes` at the given timeline times (clip at 0), so the camera's
// median and MAD are 0 and a reading v scores v / 0.15.
Series quietWith(int count, const std::map<double, double>& spikes) {
    Series s(size_t(count), 0.0);
    for (const auto& [t, v] : spikes) s[size_t(std::lround(t / MotionModel::sample)) - 1] = v;
    return s;
}

// The reading that scores z on a quiet camera.
double scoring(double z) { return z * 0.15; }

std::vector<std::pair<double, double>> spans(const std::vector<MotionModel::Mark>& marks) {
    std::vector<std::pair<double, double>> out;
    for (const auto& m : marks) out.emplace_back(m.t, m.end);
    return out;
}

std::vector<std::pair<double, double>> windows(const std::vector<MotionModel::Incident>& incs) {
    std::vector<std::pair<double, double>> out;
    for (const auto& i : incs) out.emplace_back(i.a, i.b);
    return out;
}

using Pairs = std::vector<std::pair<double, double>>;
}  // namespace

TEST(MotionModel, ScoresAreRobustPerCamera) {
    MotionModel m;
    m.add(10, {{Camera::front, {5, 5, 5, 5}}, {Camera::back, {1, 1, 4, 1}}, {Camera::leftPillar, {1, 2, 3, 4}},
               {Camera::rightPillar, {}}});
    auto z = m.zSeries();
    ASSERT_EQ(z.size(), 3u);  // a camera with an empty series gets no entry
    EXPECT_FALSE(m.raw().count(Camera::rightPillar));
    for (const auto& s : z[Camera::front]) EXPECT_EQ(s.z, 0);
    EXPECT_NEAR(z[Camera::back][2].z, 20, 1e-9);  // 3 above the rest over the floor of 0.15
    EXPECT_EQ(z[Camera::back][0].z, 0);
    // 1, 2, 3, 4: the median is the upper middle, 3; deviations 2, 1, 0, 1 give MAD 1.
    const double scale = 1.4826 + 0.15;
    EXPECT_NEAR(z[Camera::leftPillar][0].z, -2 / scale, 1e-12);
    EXPECT_NEAR(z[Camera::leftPillar][3].z, 1 / scale, 1e-12);
    const std::vector<double> times = {10.25, 10.5, 10.75, 11.0};
    for (size_t j = 0; j < 4; ++j) EXPECT_EQ(z[Camera::leftPillar][j].t, times[j]);

    // A later clip moves the earlier scores; compute leaves them to the next call.
    m.add(20, {{Camera::back, {4, 4, 4, 4}}});
    EXPECT_EQ(m.zSeries()[Camera::back][2].z, 0);
    EXPECT_TRUE(m.marks().empty());
    m.reset();
    EXPECT_TRUE(m.zSeries().empty());
}

TEST(MotionModel, CandidatesJoinIntoMarksAcrossCameras) {
    struct Case { double second; Pairs marks; };
    for (const Case& c : {Case{13.0, {{10, 13}}}, Case{13.25, {{10, 10}, {13.25, 13.25}}}}) {
        MotionModel m;
        m.add(0, {{Camera::front, quietWith(80, {{10.0, scoring(12)}})},
                  {Camera::back, quietWith(80, {{c.second, scoring(15)}})}});
        m.compute(20, 7);
        EXPECT_EQ(spans(m.marks()), c.marks) << c.second;
        // A joined mark is named after its strongest camera.
        EXPECT_EQ(m.marks().back().cam, Camera::back);
        EXPECT_NEAR(m.marks().back().z, 15, 1e-9);
    }
    MotionModel m;
    m.add(0, {{Camera::front, quietWith(80, {{10.0, 0.2999}, {12.0, 0.3}})}});
    m.compute(20, 2);  // 0.3 scores exactly 2: the threshold itself counts
    EXPECT_EQ(spans(m.marks()), (Pairs{{12, 12}}));
}

TEST(MotionModel, IncidentsGroupMarksAndFrameThem) {
    struct Case {
        std::map<double, double> spikes;  // time -> score, front camera
        double total;
        Pairs incidents;
    };
    const Case cases[] = {
        {{{20, 8}, {30, 9}}, 100, {{15, 35}}},                  // 10 s from the end of one to the next: one group
        {{{20, 8}, {30.25, 9}}, 100, {{15, 25}, {25.25, 35.25}}},
        {{{2, 8}}, 60, {{0, 10}}},                              // short: centred in 10 s, pushed right at 0
        {{{58, 8}}, 60, {{51.5, 60}}},                          // and cut at the end
        {{{3, 8}}, 6, {{0, 6}}},                                // a recording shorter than 10 s
    };
    for (const Case& c : cases) {
        MotionModel m;
        std::map<double, double> readings;
        for (const auto& [t, z] : c.spikes) readings[t] = scoring(z);
        m.add(0, {{Camera::front, quietWith(400, readings)}});
        m.compute(c.total, 7);
        EXPECT_EQ(windows(m.incs()), c.incidents) << c.spikes.begin()->first << " in " << c.total;
        for (const auto& i : m.incs()) EXPECT_EQ(i.cams, std::vector<Camera>{Camera::front});
    }

    // The cameras of an incident: its three best, the best first; its score the highest.
    MotionModel m;
    m.add(0, {{Camera::front, quietWith(200, {{10, scoring(9)}})},
              {Camera::back, quietWith(200, {{15, scoring(20)}})},
              {Camera::leftPillar, quietWith(200, {{20, scoring(8)}})},
              {Camera::rightRepeater, quietWith(200, {{25, scoring(12)}})}});
    m.compute(60, 7);
    ASSERT_EQ(m.incs().size(), 1u);
    EXPECT_EQ(m.incs()[0].cams, (std::vector<Camera>{Camera::back, Camera::rightRepeater, Camera::front}));
    EXPECT_NEAR(m.incs()[0].z, 20, 1e-9);
}

TEST(MotionModel, KeepsTheStrongestTwelveMarksAndEightIncidentsInTimeOrder) {
    // Thirteen one-reading marks 11 s apart scoring 8 to 20 out of time order.
    const int scores[] = {14, 8, 20, 11, 17, 9, 19, 12, 15, 10, 18, 13, 16};
    std::map<double, double> spikes;
    for (int i = 0; i < 13; ++i) spikes[11.0 * (i + 1)] = scoring(scores[i]);
    MotionModel m;
    m.add(0, {{Camera::front, quietWith(800, spikes)}});
    m.compute(200, 7);
    ASSERT_EQ(m.marks().size(), 12u);
    ASSERT_EQ(m.incs().size(), 8u);
    for (size_t i = 1; i < 12; ++i) EXPECT_LT(m.marks()[i - 1].t, m.marks()[i].t);
    for (const auto& mark : m.marks()) EXPECT_NE(mark.t, 22.0);  // the one scoring 8
    for (const auto& inc : m.incs()) EXPECT_GT(inc.z, 12.9);     // 13 to 20
    for (size_t i = 1; i < 8; ++i) EXPECT_LT(m.incs()[i - 1].a, m.incs()[i].a);
}

TEST(MotionModel, AutoAnglesFollowClearlyStrongerMovement) {
    using Switches = std::vector<std::pair<double, Camera>>;
    const auto run = [](const MotionModel& m, double a, double b, const std::function<bool(Camera, double)>& has) {
        Switches out;
        for (const auto& s : m.autoAngles(a, b, has)) out.emplace_back(s.t, s.cam);
        return out;
    };
    const auto everywhere = [](Camera, double) { return true; };

    // The back camera moves from 13 s, the left pillar far more from 14.5 s.
    std::map<double, double> back, pillar;
    for (double t = 13; t < 20; t += 0.25) back[t] = scoring(20);
    for (double t = 14.5; t < 20; t += 0.25) pillar[t] = scoring(40);
    MotionModel m;
    m.add(0, {{Camera::back, quietWith(160, back)}, {Camera::leftPillar, quietWith(160, pillar)}});

    // The first switch comes 2.5 s into the window at the earliest, the next 2.5 s after it.
    EXPECT_EQ(run(m, 10, 20, everywhere), (Switches{{0, Camera::front}, {12.5, Camera::back}, {15, Camera::leftPillar}}));
    // Never to a camera without footage there.
    const auto noPillarLate = [](Camera c, double t) { return !(c == Camera::leftPillar && t >= 15); };
    EXPECT_EQ(run(m, 10, 20, noPillarLate), (Switches{{0, Camera::front}, {12.5, Camera::back}}));
    // The start is the best camera with footage at a; front when none has any.
    EXPECT_EQ(run(m, 14, 14.4, everywhere), (Switches{{0, Camera::back}}));    // one bin only
    EXPECT_EQ(run(m, 14, 14, everywhere), (Switches{{0, Camera::front}}));     // b <= a: one empty bin
    EXPECT_EQ(run(m, 14, 20, everywhere), (Switches{{0, Camera::leftPillar}}));  // bin 0 takes its neighbour's
    EXPECT_EQ(run(m, 14, 20, [](Camera c, double) { return c != Camera::leftPillar; }), (Switches{{0, Camera::back}}));
    EXPECT_EQ(run(m, 14, 20, [](Camera, double) { return false; }), (Switches{{0, Camera::front}}));

    // A margin of exactly 1.4 x the current score + 2 is not enough.
    for (const double v : {0.3, 0.3001}) {
        std::map<double, double> spikes;
        for (double t = 14; t <= 16; t += 0.25) spikes[t] = v;  // scores 2.0 and just above
        MotionModel small;
        small.add(0, {{Camera::back, quietWith(160, spikes)}});
        const Switches got = run(small, 10, 20, everywhere);
        EXPECT_EQ(got.size(), v == 0.3 ? 1u : 2u) << v;
    }
}

TEST(MotionSettings, ScansAndSensitivityAsStored) {
    QTemporaryDir dir;
    Defaults d(dir.filePath("defaults.json"));
    struct Scan { QJsonValue motion; bool recent, saved, sentry; };
    for (const Scan& c : {Scan{QJsonValue(), false, false, false}, Scan{"off", false, false, false},
                          Scan{"rec", true, false, false}, Scan{"all", true, true, true},
                          Scan{"ALL", false, false, false}, Scan{1, false, false, false}}) {
        c.motion.isUndefined() ? d.remove("motion") : d.set("motion", c.motion);
        EXPECT_EQ(MotionSettings::scans("Recent", d), c.recent) << c.motion.toVariant().toString().toStdString();
        EXPECT_EQ(MotionSettings::scans("Clips", d), c.recent);
        EXPECT_EQ(MotionSettings::scans("Saved", d), c.saved);
        EXPECT_EQ(MotionSettings::scans("Sentry", d), c.sentry);
    }
    struct Sens { QJsonValue stored; double value; };
    for (const Sens& c : {Sens{QJsonValue(), 7}, Sens{"10", 10}, Sens{"5", 5}, Sens{"abc", 7}, Sens{"nan", 7},
                          Sens{"", 7}, Sens{5, 5}, Sens{true, 7}}) {
        c.stored.isUndefined() ? d.remove("sens") : d.set("sens", c.stored);
        EXPECT_EQ(MotionSettings::sensitivity(d), c.value) << c.stored.toVariant().toString().toStdString();
    }
}
