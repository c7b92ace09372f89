// Output names: what a name keeps of any script.
#include "render/OutputName.h"

#include <gtest/gtest.h>

TEST(OutputName, KeepsLettersMarksAndDigitsOfAnyScript) {
    const std::pair<QString, QString> cases[] = {
        {"Trip: 5/6", "Trip_ 5_6"},
        {QString::fromUtf8("Straße (2)"), QString::fromUtf8("Straße (2)")},
        {"   ", "Zentrel cut"},
        {"", "Zentrel cut"},
        {"clip.mp4", "clip.mp4"},
        {"  a+b_c-d.e  ", "a+b_c-d.e"},
        {"tab\there\nnl", "tab_here_nl"},
        {QString::fromUtf8("日本語 ٣ e\u0301"), QString::fromUtf8("日本語 ٣ e\u0301")},  // letters, a digit, a combining mark
        {QString::fromUtf8("a\u00a0b*c?\"<>|"), "a_b_c_____"},
        {QString::fromUtf8("🚗 drive"), "_ drive"},                  // one character, one "_"
    };
    for (const auto& [name, base] : cases) EXPECT_EQ(OutputName::base(name), base) << name.toStdString();
}
