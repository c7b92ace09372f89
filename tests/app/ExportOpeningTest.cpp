// The export dialog's snapshot texts and the saved moment's stretch.
#include "app/ExportOpening.h"

#include <gtest/gtest.h>

// Literal inputs go straight to three static functions and the results are compared exactly, so no
// window or footage is needed.
TEST(ExportOpening, PrefixNameAndMoment) {
    EXPECT_EQ(ExportOpening::prefix("2024-03-01", "13:45:10"), "Zentrel 2024-03-01 13.45");
    // Dashes and colons in the time both become dots, and the seconds are dropped.
    EXPECT_EQ(ExportOpening::prefix("2024-03-01", "13-45-10"), "Zentrel 2024-03-01 13.45");
    EXPECT_EQ(ExportOpening::prefix("", ""), "Zentrel  ");  // no date, no time: two blanks

    // Edit mode with edits wins over a saved moment; edits outside edit mode do not change the
    // name.
    struct Case {
        bool saved, editMode, hasEdits;
        const char* name;
    };
    for (const Case& c : std::vector<Case>{{false, false, false, "clip"},
                                           {false, false, true, "clip"},
                                           {false, true, false, "edit"},
                                           {true, true, true, "edit"},
                                           {true, true, false, "saved moment"},
                                           {true, false, true, "saved moment"}})
        EXPECT_EQ(ExportOpening::defaultName(c.saved, c.editMode, c.hasEdits), c.name)
            << c.saved << c.editMode << c.hasEdits;

    // The stretch runs from 20 s before to 10 s after: 5 - 20 is below zero, so it starts at 0.
    EXPECT_EQ(ExportOpening::aroundMoment(5, 600), TimeRange(0, 15));
    // 597 + 10 passes the total, so the end stops at 600.
    EXPECT_EQ(ExportOpening::aroundMoment(597, 600), TimeRange(577, 600));
    EXPECT_EQ(ExportOpening::aroundMoment(100, 600), TimeRange(80, 110));
}
