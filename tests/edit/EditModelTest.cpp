/*
 * Exercises the edit arithmetic and the undo history without any window or files. The first tests
 * call static functions that take the cut or switch list as an argument and hold nothing between
 * calls, with times in seconds. The later ones need a model object, because history, redo stack,
 * edit mode and view choices live in it. The state being edited stays with the caller, who hands
 * it over on each push, undo or redo and takes back the returned one.
 */
#include "edit/EditModel.h"

#include <gtest/gtest.h>

namespace {
using Ranges = std::vector<TimeRange>;
}

TEST(EditModel, KeepRanges) {
    struct Case { Ranges cuts; Ranges kept; double length, first; };
    const Case cases[] = {
        {{}, {{0, 60}}, 60, 0},
        {{{10, 20}, {15, 30}}, {{0, 10}, {30, 60}}, 40, 0},
        {{{30, 40}, {10, 20}}, {{0, 10}, {20, 30}, {40, 60}}, 40, 0},  // unsorted list
        {{{0, 5}}, {{5, 60}}, 55, 5},
        {{{50, 60}}, {{0, 50}}, 50, 0},                                // ends exactly at total
        {{{10, 20}, {20, 30}}, {{0, 10}, {30, 60}}, 40, 0},            // touching: nothing between
        {{{0, 60}}, {}, 0, 0},
    };
    // Each row feeds all three functions, so they have to agree: the length is the sum of the kept
    // pieces and the first is where the earliest begins. Cuts of 10-20 and 15-30 join to 10-30,
    // leaving 10 + 30 = 40 s. With everything cut, both fall back to 0.
    for (const Case& c : cases) {
        EXPECT_EQ(EditModel::keepRanges(c.cuts, 60.0), c.kept);
        EXPECT_DOUBLE_EQ(EditModel::keptLength(c.cuts, 60.0), c.length);
        EXPECT_DOUBLE_EQ(EditModel::firstKeep(c.cuts, 60.0), c.first);
    }
    // With a minimum gap, slivers between cuts are not pieces.
    EXPECT_EQ(EditModel::keepRanges({{10, 20}, {20.04, 30}, {59.97, 60}}, 60.0, 0.05), Ranges({{0, 10}, {30, 59.97}}));
    // No recording loaded: nothing is kept.
    EXPECT_TRUE(EditModel::keepRanges({}, std::nullopt).empty());
    EXPECT_EQ(EditModel::keptLength({{1, 2}}, std::nullopt), 0);
    EXPECT_EQ(EditModel::firstKeep({}, std::nullopt), 0);
}

TEST(EditModel, CutAtIncludesStartNotEnd) {
    const Ranges cuts = {{15, 30}, {10, 20}};
    EXPECT_FALSE(EditModel::cutAt({}, 5));
    EXPECT_EQ(EditModel::cutAt(cuts, 10), TimeRange(10, 20));
    EXPECT_EQ(EditModel::cutAt(cuts, 17), TimeRange(15, 30));  // first in list order
    // 20 is the excluded end of 10-20 but still inside 15-30, so the search goes on to the other
    // cut.
    EXPECT_EQ(EditModel::cutAt(cuts, 20), TimeRange(15, 30));
    EXPECT_FALSE(EditModel::cutAt(cuts, 30));
    EXPECT_FALSE(EditModel::cutAt(cuts, 9.999));
}

TEST(EditModel, MergeCuts) {
    // A gap of half a microsecond closes, while the 10 microseconds two lines below stay a gap.
    EXPECT_EQ(EditModel::mergeCuts({{40, 50}, {10, 20}, {20.0000005, 30}}), Ranges({{10, 30}, {40, 50}}));
    // A cut inside another must not pull the end back from 20 to 15.
    EXPECT_EQ(EditModel::mergeCuts({{10, 20}, {12, 15}}), Ranges({{10, 20}}));
    EXPECT_EQ(EditModel::mergeCuts({{10, 20}, {20.00001, 30}}), Ranges({{10, 20}, {20.00001, 30}}));
    EXPECT_TRUE(EditModel::mergeCuts({}).empty());
}

TEST(EditModel, CutsAround) {
    // The remainders of 0.04 s and 0.03 s at the ends are too short to become cuts; 0.06 s below
    // is enough.
    EXPECT_TRUE(EditModel::cutsAround({0.04, 59.97}, 60.0).empty());
    EXPECT_EQ(EditModel::cutsAround({2, 30}, 60.0), Ranges({{0, 2}, {30, 60}}));
    EXPECT_EQ(EditModel::cutsAround({0.06, 59.9}, 60.0), Ranges({{0, 0.06}, {59.9, 60}}));
    EXPECT_TRUE(EditModel::cutsAround({2, 30}, std::nullopt).empty());
}

TEST(EditModel, CamAtAllowsAMicrosecond) {
    // The first switch is at 5 rather than 0, so time 0 shows that its camera also covers the time
    // before it.
    const std::vector<EditState::Switch> sw = {{5, Camera::back}, {12.5, Camera::leftRepeater}};
    struct Case { double t; Camera cam; };
    for (const Case& c : {Case{0, Camera::back}, Case{5, Camera::back}, Case{12.5 - 0.000001, Camera::leftRepeater},
                          Case{12.5 - 0.00001, Camera::back}, Case{12.5, Camera::leftRepeater},
                          Case{99, Camera::leftRepeater}})
        EXPECT_EQ(EditState::camAt(sw, c.t), c.cam) << c.t;
    EXPECT_EQ(EditState::camAt({}, 3), Camera::front);
}

TEST(EditModel, HistoryKeepsFiftyAndUndoRedoSwapStates) {
    EditModel model;
    auto state = [](int n) { return EditState{{{0, Camera::front}}, {{double(n), n + 1.0}}}; };
    EditState current = state(0);
    for (int edit = 1; edit <= 60; ++edit) {
        // The state goes in before it changes, so sixty edits push states 0 to 59 and the limit of
        // fifty leaves 10 to 59.
        model.pushHistory(current);
        current = state(edit);
    }
    ASSERT_EQ(model.history().size(), 50u);
    EXPECT_EQ(model.history().front(), state(10));  // the state after the tenth edit
    for (int i = 0; i < 50; ++i) current = *model.undo(current);
    EXPECT_EQ(current, state(10));
    EXPECT_FALSE(model.undo(current));  // the 51st undo does nothing
    // Still fifty: the refused undo put nothing on the redo stack.
    EXPECT_EQ(model.redoStack().size(), 50u);

    current = *model.redo(current);
    EXPECT_EQ(current, state(11));
    EXPECT_EQ(model.history().size(), 1u);
    model.pushHistory(current);  // a new edit clears what could be redone
    EXPECT_TRUE(model.redoStack().empty());
    EXPECT_FALSE(model.redo(current));
}

TEST(EditModel, MenuUndoActsOnlyInEditMode) {
    EditModel model;
    const EditState before{{{0, Camera::back}}, {}}, after{{{0, Camera::back}}, {{1, 2}}};
    model.pushHistory(before);
    EXPECT_FALSE(model.menuUndo(after));
    EXPECT_EQ(model.history().size(), 1u);
    model.editMode = true;
    // Undo files the state it is given for redo, which is how the last line gets it back.
    EXPECT_EQ(model.menuUndo(after), before);
    model.editMode = false;
    EXPECT_FALSE(model.menuRedo(before));
    model.editMode = true;
    EXPECT_EQ(model.menuRedo(before), after);
}

TEST(EditModel, ResetForANewRecording) {
    EditModel model;
    model.mainBase = Camera::back;
    model.viewOverride = Camera::leftPillar;
    model.held = EditModel::Held{Camera::rightPillar, 3};
    model.selRange = TimeRange(1, 2);
    model.pushHistory(EditState{});
    model.undo(EditState{});
    model.pushHistory(EditState{});
    model.reset();
    EXPECT_EQ(model.mainBase, Camera::front);
    EXPECT_FALSE(model.viewOverride || model.held || model.selRange);
    EXPECT_TRUE(model.history().empty());
    EXPECT_TRUE(model.redoStack().empty());
}
