// Output names: what a name keeps of any script, and free names taken exclusively.
#include "render/OutputName.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <thread>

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

TEST(OutputName, ReservesTheFirstFreeName) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("new/Zentrel");  // made with its parents
    const auto first = OutputName::reserve(folder, "clip");
    ASSERT_FALSE(first.error);
    EXPECT_EQ(first.path, folder + "/clip.mp4");
    EXPECT_TRUE(QFile::exists(first.path));
    EXPECT_EQ(OutputName::reserve(folder, "clip").path, folder + "/clip 2.mp4");
    // A folder of the name is taken too; the next export named clip writes clip 4.mp4.
    ASSERT_TRUE(QDir(folder).mkdir("clip 3.mp4"));
    EXPECT_EQ(OutputName::reserve(folder, "clip").path, folder + "/clip 4.mp4");
    EXPECT_EQ(OutputName::reserve(folder, "clip.mp4").path, folder + "/clip.mp4.mp4");

    // Exports at once never share a name.
    std::vector<QString> paths(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < paths.size(); ++i)
        threads.emplace_back([&, i] { paths[i] = OutputName::reserve(folder, "same").path; });
    for (auto& t : threads) t.join();
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(std::unique(paths.begin(), paths.end()), paths.end());

    // A folder that cannot be made.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto blocked = OutputName::reserve(dir.filePath("file/sub"), "clip");
    ASSERT_TRUE(blocked.error);
    EXPECT_EQ(blocked.error->domain, "file");
    EXPECT_TRUE(blocked.path.isEmpty());
}
