/*
 * Checks the camera lookups, the folders and settings Core derives from the environment and a JSON
 * file, its path and file name rules, the cache key, and the search for the slot at a given time.
 * Core::shared() is a single object, so an export folder or allowed root set in one test stays for
 * later ones in the same process. Tests that set the support variable unset it at their end for
 * the same reason.
 */
#include "core/Camera.h"
#include "core/Core.h"
#include "core/EventTimeline.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

namespace {
// A failed assertion leaves only this helper, and the calling test goes on. The file is closed
// when f goes out of scope, so callers can read the bytes at once.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
}  // namespace

TEST(Camera, KeysLabelsAndLookups) {
    EXPECT_EQ(Cameras::key(Camera::leftPillar), "left_pillar");
    EXPECT_EQ(Cameras::label(Camera::rightRepeater), "R Repeater");
    EXPECT_EQ(Cameras::from("back"), Camera::back);
    EXPECT_EQ(Cameras::from("Front"), std::nullopt);
    EXPECT_EQ(Cameras::fromRaw(6), std::nullopt);
    EXPECT_EQ(Cameras::fromRaw(3), Camera::leftRepeater);
    // Each raw value equals its position in allCases, which is what lets the number index tables
    // kept in that order.
    for (size_t i = 0; i < Cameras::allCases.size(); ++i) EXPECT_EQ(int(Cameras::allCases[i]), int(i));
}

TEST(Core, FoldersFollowTheSupportVariable) {
    setenv("ZENTREL_SUPPORT", "/tmp/zs", 1);
    EXPECT_EQ(Core::shared().settingsFile(), "/tmp/zs/settings.json");
    EXPECT_EQ(Core::shared().motionDir(), "/tmp/zs/motion");
    // The variable changes between calls on the same object, so the folders must be worked out
    // anew and not remembered.
    setenv("ZENTREL_SUPPORT", "", 1);  // empty counts as unset, never the file-system root
    EXPECT_EQ(Core::shared().settingsFile(), QDir::homePath() + "/.local/share/Zentrel/settings.json");
    unsetenv("ZENTREL_SUPPORT");
    EXPECT_TRUE(Core::shared().defaultOut().endsWith("/Zentrel"));
}

TEST(Core, ExportFolderFromSettings) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/settings.json";
    EXPECT_EQ(Core::exportFolderIn(file, "fb"), "fb");  // no file
    struct Case { QByteArray json; QString expected; };
    // Only a string holding an absolute path is taken, "/" included. A relative path, a number, a
    // missing key, an array at the top or broken text all give the fallback.
    for (const Case& c : {Case{R"({"outDir":"Movies/out"})", "fb"},
                          Case{R"({"outDir":"/Volumes/X/out"})", "/Volumes/X/out"},
                          Case{R"({"outDir":"/"})", "/"}, Case{R"({"outDir":5})", "fb"},
                          Case{R"({"other":"/x"})", "fb"}, Case{"[1]", "fb"}, Case{"not json", "fb"}}) {
        writeFile(file, c.json);
        EXPECT_EQ(Core::exportFolderIn(file, "fb"), c.expected) << c.json.constData();
    }
}

TEST(Core, ExportFolderIsReadOnceUntilSet) {
    QTemporaryDir support;
    setenv("ZENTREL_SUPPORT", QFile::encodeName(support.path()).constData(), 1);
    writeFile(Core::shared().settingsFile(), R"({"outDir":"/first"})");
    // Not compared with "/first", because an earlier read in the same process may already have
    // fixed the value. What counts is that rewriting the file no longer changes it.
    const QString first = Core::shared().outDir();
    writeFile(Core::shared().settingsFile(), R"({"outDir":"/second"})");
    EXPECT_EQ(Core::shared().outDir(), first);
    Core::shared().setOutDir("/chosen");
    EXPECT_EQ(Core::shared().outDir(), "/chosen");
    unsetenv("ZENTREL_SUPPORT");
}

TEST(Core, ReadJSONNeedsAnObject) {
    QTemporaryDir dir;
    writeFile(dir.path() + "/a.json", "[1,2]");
    writeFile(dir.path() + "/o.json", R"({"k":true})");
    EXPECT_FALSE(Core::readJSON(dir.path() + "/a.json"));
    EXPECT_FALSE(Core::readJSON(dir.path() + "/missing.json"));
    EXPECT_TRUE(Core::readJSON(dir.path() + "/o.json")->value("k").toBool());
}

TEST(Core, AllowedRootsResolveLinks) {
    QTemporaryDir base;
    // The temporary folder may itself be reached through a link. allowed() answers with resolved
    // paths, so the root has to be resolved too or the comparisons below would fail.
    const QString root = QFileInfo(base.path()).canonicalFilePath() + "/cam";
    QDir().mkpath(root);
    // Makes "camera" beside "cam", a sibling whose path begins with the root's text without lying
    // inside it.
    QDir().mkpath(root + "era");
    QDir().mkpath(base.path() + "/outside");
    writeFile(root + "/x.mp4", "x");
    writeFile(base.path() + "/outside/y.mp4", "y");
    QFile::link(base.path() + "/outside/y.mp4", root + "/link.mp4");
    QFile::link(root + "/x.mp4", base.path() + "/outside/to-inside.mp4");
    Core::shared().allow(root);
    Core::shared().allow(root + "/");  // the same root once
    EXPECT_EQ(Core::shared().allowed(root), root);
    EXPECT_EQ(Core::shared().allowed(root + "/x.mp4"), root + "/x.mp4");
    EXPECT_EQ(Core::shared().allowed(root + "era/x.mp4"), std::nullopt);
    EXPECT_EQ(Core::shared().allowed(root + "/link.mp4"), std::nullopt);  // points outside
    // The target decides, not where the link lies, and the path handed back is the target's.
    EXPECT_EQ(Core::shared().allowed(base.path() + "/outside/to-inside.mp4"), root + "/x.mp4");
    EXPECT_EQ(Core::shared().allowed(root + "/../outside/y.mp4"), std::nullopt);
}

TEST(Core, ClipNamesAndSha1) {
    const Core& core = Core::shared();
    // The whole name has to match with its case, so a prefix, a further ending, "MP4" or "Front"
    // each rule it out.
    EXPECT_TRUE(core.isClip("2024-03-01_12-30-05-left_repeater.mp4"));
    EXPECT_FALSE(core.isClip("2024-03-01_12-30-05-left_repeater.MP4"));
    EXPECT_FALSE(core.isClip("2024-03-01_12-30-05-left_repeater.mp4.bak"));
    EXPECT_FALSE(core.isClip("x2024-03-01_12-30-05-front.mp4"));
    EXPECT_FALSE(core.isClip("2024-03-01_12-30-05-Front.mp4"));
    EXPECT_EQ(sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(sha1Hex(QString::fromUtf8("é")).size(), 40);
}

TEST(Core, CacheKeyOfPathSizeAndTime) {
    struct Case { std::int64_t size; double modified; const char* text; };
    // The hashed text is path, size and time joined without separators: "/V/a.mp4", 512 and 60.25
    // give "/V/a.mp451260.25". A whole number of seconds keeps ".0", and the key is the first 20
    // hex digits of the hash.
    for (const Case& c : {Case{512, 60.25, "/V/a.mp451260.25"}, Case{512, 60, "/V/a.mp451260.0"},
                          Case{0, 0, "/V/a.mp400.0"}, Case{7, 1714567890.123456, "/V/a.mp471714567890.123456"},
                          Case{7, 0.1, "/V/a.mp470.1"}}) {
        EXPECT_EQ(Core::cacheKey("/V/a.mp4", c.size, c.modified), sha1Hex(c.text).left(20)) << c.text;
    }
}

TEST(EventTimeline, SlotIndexSearch) {
    EventTimeline tl;
    for (double start : {0.0, 59.95, 119.9}) {
        Slot s;
        s.timelineStart = cm(start);
        s.length = cm(59.95);
        tl.slots.push_back(s);
    }
    struct Case { double t; int slot; };
    // A slot's start belongs to that slot, so 59.94 is in slot 0 and 59.95 in slot 1. Times past
    // the end go to the last slot, negative ones and NaN to the first.
    for (const Case& c : {Case{59.94, 0}, Case{59.95, 1}, Case{1000, 2}, Case{-5, 0}, Case{NAN, 0}, Case{119.9, 2}})
        EXPECT_EQ(tl.slotIndex(c.t), c.slot) << c.t;
    tl.slots.resize(1);
    EXPECT_EQ(tl.slotIndex(1000), 0);
    // With no slots the wall start is the current time; one second is allowed because the clock
    // may tick between the two readings.
    EXPECT_LE(std::abs(EventTimeline().wallStart().secsTo(QDateTime::currentDateTime())), 1);
}
