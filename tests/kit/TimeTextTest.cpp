// The time texts every time readout uses.
#include "kit/TimeText.h"

#include <gtest/gtest.h>

TEST(TimeText, Clock) {
    struct Case { double t; const char* text; };
    // The minutes split off, then the seconds written as "%04.1f" writes them: exact halves go
    // to the even tenth. Seconds that would read 60.0 carry into the minute.
    for (const Case& c : {Case{0, "0:00.0"}, Case{65.5, "1:05.5"}, Case{42, "0:42.0"}, Case{125.3, "2:05.3"},
                          Case{12.25, "0:12.2"}, Case{12.75, "0:12.8"}, Case{3725.25, "62:05.2"},
                          Case{59.94, "0:59.9"}, Case{59.96, "1:00.0"}, Case{119.99, "2:00.0"},
                          Case{-5.5, "-0:05.5"}, Case{-0.04, "0:00.0"}}) {
        EXPECT_EQ(TimeText::clock(c.t).toStdString(), c.text) << c.t;
    }
    EXPECT_EQ(TimeText::whole(3725.9), "62:05");
    EXPECT_EQ(TimeText::whole(75.4), "1:15");
    // Lengths of a stored edit are read unchecked: far out of range they still read as a time.
    EXPECT_EQ(TimeText::whole(1e300), "16666666666666:40");
    EXPECT_EQ(TimeText::clock(-1e300), "-16666666666666:40.0");
    EXPECT_EQ(TimeText::seconds(12.34), "12.3s");
    EXPECT_EQ(TimeText::seconds(0.25), "0.2s");
}
