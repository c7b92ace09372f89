/*
 * Covers how an edit is stored in the settings and read back. Each recording has one dictionary
 * under its own key, holding camera switches as pairs of time and camera number and cuts as pairs
 * of start and end. Saving writes it, or removes the key for an edit equal to the default; loading
 * gives nothing without a dictionary, and otherwise fills what it can't read from the state passed
 * in and sets the model's base camera. Tests enter through a save or by writing raw values under
 * the key, which is cleared around each of them.
 */
#include "edit/EditModel.h"
#include "platform/Defaults.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>

namespace {
const QString kId = QStringLiteral("SavedClips/2024-05-01_10-00-00");
const QString kKey = QStringLiteral("edit:") + kId;

class SavedEditTest : public ::testing::Test {
protected:
    // Cleared beforehand too, since settings can outlast a run that stopped before its tear-down.
    void SetUp() override { Defaults::standard().remove(kKey); }
    void TearDown() override { Defaults::standard().remove(kKey); }

    // Bypasses saving, to plant shapes it would not write. Text that fails to parse is stored as
    // an empty dictionary, so a typo here shows up as fallback values.
    static void store(const char* json) {
        Defaults::standard().set(kKey, QJsonDocument::fromJson(json).object());
    }
    EditModel model;
};

using Switches = std::vector<EditState::Switch>;
}  // namespace

TEST_F(SavedEditTest, WritesTheEditAndRemovesTheDefault) {
    const EditState edit{{{0, Camera::front}, {12.5, Camera::leftRepeater}}, {{0, 4.2}}};
    model.saveEdit(kId, edit);
    const QJsonObject stored = *Defaults::standard().dictionary(kKey);
    // QJsonObject keeps its keys sorted, which puts cuts before sw.
    EXPECT_EQ(QJsonDocument(stored).toJson(QJsonDocument::Compact), R"({"cuts":[[0,4.2]],"sw":[[0,0],[12.5,3]]})");
    EXPECT_EQ(model.loadEdit(kId, EditState{}), edit);

    // One switch to front, at any time, and no cuts is the default: the key goes.
    model.saveEdit(kId, EditState{{{7, Camera::front}}, {}});
    EXPECT_FALSE(Defaults::standard().has(kKey));
    EXPECT_FALSE(model.loadEdit(kId, EditState{}));

    // A single switch is worth storing when its camera isn't front.
    model.saveEdit(kId, EditState{{{0, Camera::back}}, {}});
    EXPECT_TRUE(Defaults::standard().has(kKey));
    model.saveEdit(kId, EditState{});
    EXPECT_FALSE(Defaults::standard().has(kKey));
}

TEST_F(SavedEditTest, NoIdReadsAndWritesNothing) {
    model.saveEdit(std::nullopt, EditState{{{0, Camera::back}}, {}});
    // A missing id must not end up as an entry under the bare prefix.
    EXPECT_FALSE(Defaults::standard().has(QStringLiteral("edit:")));
    store(R"({"sw":[[0,1]],"cuts":[]})");
    EXPECT_FALSE(model.loadEdit(std::nullopt, EditState{}));
    EXPECT_EQ(model.mainBase, Camera::front);
}

// A pair with an unknown camera number or the wrong count of entries is dropped alone, and
// fractions are cut off: 2.7 reads as 2. An entry that is no pair, or a pair holding a non-number,
// discards its whole list for the fallback, while the other list is still read. Switches also fall
// back when no pair survives; cuts may stay empty.
TEST_F(SavedEditTest, BadPairsAreSkippedAndBadShapesIgnored) {
    struct Case {
        const char* json;
        Switches sw;
        std::vector<TimeRange> cuts;
        Camera base;
    };
    const Switches fallback = {{0, Camera::front}};
    const Case cases[] = {
        {R"({"sw":[[0,9],[5,1]],"cuts":[]})", {{5, Camera::back}}, {}, Camera::back},
        {R"({"sw":[[0,9],[1,-1],[2]],"cuts":[]})", fallback, {}, Camera::front},
        {R"({"sw":[[0,2.7],[3,5.9]]})", {{0, Camera::leftPillar}, {3, Camera::rightRepeater}}, {{50, 55}}, Camera::leftPillar},
        {R"({"sw":[[0,1e300],[4,-0.5]]})", {{4, Camera::front}}, {{50, 55}}, Camera::front},  // beyond 64 bits; truncated to 0
        {R"({"sw":[[0,1],[1,"2"]],"cuts":[[1,2]]})", fallback, {{1, 2}}, Camera::front},  // shape: ignored whole
        {R"({"sw":[[0,1],[3,0,0]],"cuts":[[30,40],[5],[10,20]]})", {{0, Camera::back}}, {{30, 40}, {10, 20}}, Camera::back},
        {R"({"sw":[[0,4]],"cuts":[[1,2],true]})", {{0, Camera::rightPillar}}, {{50, 55}}, Camera::rightPillar},
        {R"({"sw":{"t":0},"cuts":"none"})", fallback, {{50, 55}}, Camera::front},
        {R"({"cuts":[]})", fallback, {}, Camera::front},
    };
    for (const Case& c : cases) {
        store(c.json);
        // No row expects this camera, so a load that failed to set the base would show.
        model.mainBase = Camera::leftRepeater;
        const auto loaded = model.loadEdit(kId, EditState{fallback, {{50, 55}}});
        ASSERT_TRUE(loaded) << c.json;
        EXPECT_EQ(loaded->sw, c.sw) << c.json;
        EXPECT_EQ(loaded->cuts, c.cuts) << c.json;
        EXPECT_EQ(model.mainBase, c.base) << c.json;
    }
}

TEST_F(SavedEditTest, NonFiniteCameraNumbersSkipThatPair) {
    // Not representable in a JSON file, but a value in the running store can hold one.
    QJsonArray sw{QJsonArray{0.0, std::numeric_limits<double>::infinity()}, QJsonArray{1.0, 2.0},
                  QJsonArray{2.0, std::nan("")}};
    Defaults::standard().set(kKey, QJsonObject{{"sw", sw}});
    const auto loaded = model.loadEdit(kId, EditState{});
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->sw, Switches({{1, Camera::leftPillar}}));
}

TEST_F(SavedEditTest, ANonFiniteTimeLeavesTheRestReadableInTheNextRun) {
    const double inf = std::numeric_limits<double>::infinity();
    // Saving has to drop such pairs itself. Written as null they would be non-numbers on reading,
    // and the good pairs beside them would be lost with the list.
    model.saveEdit(kId, EditState{{{0, Camera::back}, {std::nan(""), Camera::leftPillar}, {9, Camera::front}},
                                       {{10, 20}, {30, inf}, {40, 50}}});
    // The next run reads the file, where a non-finite number could only be a null.
    const QByteArray file = QJsonDocument(*Defaults::standard().dictionary(kKey)).toJson();
    Defaults::standard().set(kKey, QJsonDocument::fromJson(file).object());
    const auto loaded = model.loadEdit(kId, EditState{});
    ASSERT_TRUE(loaded) << file.toStdString();
    EXPECT_EQ(loaded->sw, Switches({{0, Camera::back}, {9, Camera::front}}));
    EXPECT_EQ(loaded->cuts, std::vector<TimeRange>({{10, 20}, {40, 50}}));
}

TEST_F(SavedEditTest, AStoredValueOfAnotherTypeChangesNothing) {
    Defaults::standard().set(kKey, QJsonArray{1, 2});
    model.mainBase = Camera::back;
    // Unlike a dictionary with unreadable lists, which loads as the fallback, this counts as no
    // saved edit.
    EXPECT_FALSE(model.loadEdit(kId, EditState{}));
    EXPECT_EQ(model.mainBase, Camera::back);
}
