/*
 * Checks that recordings described in memory become clip and event files with the expected
 * folders, names and order. Two tests write under a temporary root, list the tree back from disk
 * and compare it with sorted relative paths; the third only computes sample recordings for a given
 * moment. The writer's own file list is checked apart from the disk listing, because it follows
 * the order of the recordings and cameras instead of the alphabet. A fixed start time makes the
 * timestamps in the paths predictable.
 */
#include "DriveState.h"
#include "FootageTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// The Hidden filter is needed for the walk to enter folders such as copies/.hidden; without it
// those clips would go unnoticed.
QStringList filesUnder(const QString& root) {
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(root).relativeFilePath(it.next());
    // The iterator promises no order, so sorting is what makes the list comparable.
    files.sort();
    return files;
}

// An unreadable file reads as empty, which would also satisfy a check that bytes differ from
// "ftyp". The listing of the tree is therefore compared before any contents.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QDateTime kStart(QDate(2024, 3, 1), QTime(12, 30, 5));

}  // namespace

TEST(FootageTree, WritesTheCarsFoldersAndNames) {
    QTemporaryDir root;
    FootageTree::Recording recent;
    recent.start = kStart;
    recent.clips = 3;
    // Seconds from one clip's start to the next: three clips begin at 12:30:05, 12:31:45 and
    // 12:33:25, however short the clips themselves are.
    recent.gap = 100;
    recent.cameras = {"front", "back"};
    recent.clip.seconds = 0.25;
    // Called for each clip and camera: it may alter that file's plan, and returning false leaves
    // the file out. Here the second back clip is scrambled and the third is not written, so the
    // recording gives five files, not six.
    recent.tweak = [](int clip, const QString& camera, ClipPlan& plan) {
        if (clip == 1 && camera == "back") plan.breakFileType = true;
        return !(clip == 2 && camera == "back");
    };
    FootageTree::Recording saved;
    saved.kind = FootageTree::Kind::Saved;
    saved.start = kStart;
    saved.cameras = {"front"};
    saved.clip.stub = true;
    // The trigger names the event folder, 12-30-35, while the clip inside keeps its own start,
    // 12-30-05.
    saved.trigger = kStart.addSecs(30);
    FootageTree::Recording sentry;
    sentry.kind = FootageTree::Kind::Sentry;
    sentry.start = kStart.addSecs(3600);
    sentry.cameras = {"left_pillar"};
    sentry.clip.stub = true;
    // Raw text goes into event.json unchanged, so a file that does not parse can be made.
    sentry.eventFile = FootageTree::EventFile::Raw;
    sentry.eventText = "not json";
    FootageTree::Recording hidden;
    hidden.kind = FootageTree::Kind::Loose;
    // A loose recording goes straight into the folder given, with no TeslaCam level and no event
    // file.
    hidden.folder = "copies/.hidden";
    hidden.start = kStart;
    hidden.cameras = {"right_repeater"};
    hidden.clip.stub = true;

    const FootageResult r = FootageTree::write(root.path(), {recent, saved, sentry, hidden}, 3);
    ASSERT_TRUE(r.ok()) << qPrintable(r.error);
    const QStringList expected = {
        "TeslaCam/RecentClips/2024-03-01_12-30-05-back.mp4",
        "TeslaCam/RecentClips/2024-03-01_12-30-05-front.mp4",
        "TeslaCam/RecentClips/2024-03-01_12-31-45-back.mp4",
        "TeslaCam/RecentClips/2024-03-01_12-31-45-front.mp4",
        "TeslaCam/RecentClips/2024-03-01_12-33-25-front.mp4",
        "TeslaCam/SavedClips/2024-03-01_12-30-35/2024-03-01_12-30-05-front.mp4",
        "TeslaCam/SavedClips/2024-03-01_12-30-35/event.json",
        "TeslaCam/SentryClips/2024-03-01_13-30-05/2024-03-01_13-30-05-left_pillar.mp4",
        "TeslaCam/SentryClips/2024-03-01_13-30-05/event.json",
        "copies/.hidden/2024-03-01_12-30-05-right_repeater.mp4",
    };
    EXPECT_EQ(filesUnder(root.path()), expected);
    QStringList written;
    // Relative paths make the result comparable with the list above; its count, first and last
    // entries are checked, since its order differs from the sorted one.
    for (const QString& f : r.files) written << QDir(root.path()).relativeFilePath(f);
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_EQ(written.first(), "TeslaCam/RecentClips/2024-03-01_12-30-05-front.mp4");  // camera order as given
    EXPECT_EQ(written.last(), "copies/.hidden/2024-03-01_12-30-05-right_repeater.mp4");

    // These indexes point into the sorted list: 2 is the back clip scrambled by the hook, and 3
    // the front clip of the same moment, which must be untouched.
    EXPECT_NE(readAll(root.filePath(expected[2])).mid(4, 4), "ftyp");
    EXPECT_EQ(readAll(root.filePath(expected[3])).mid(4, 4), "ftyp");
    EXPECT_EQ(readAll(root.filePath(expected[8])), "not json");

    const QJsonObject event = QJsonDocument::fromJson(readAll(root.filePath(expected[6]))).object();
    EXPECT_EQ(event.value("timestamp").toString(), "2024-03-01T12:30:35");
    EXPECT_EQ(event.value("reason").toString(), "user_interaction_dashcam_icon_tapped");
    EXPECT_EQ(event.value("city").toString(), "Palo Alto");
    EXPECT_EQ(event.value("street").toString(), "University Ave");
    EXPECT_EQ(event.value("camera").toString(), "0");
    // The trigger lies 30 s after the recording's start, so the event's place is the drive's state
    // at 30 s for the same seed. It is stored as text with four decimals, not as a JSON number.
    const DriveState there = DriveState::at(30, saved.clip.seed);
    EXPECT_EQ(event.value("est_lat").toString(), QString::number(there.lat, 'f', 4));
    EXPECT_EQ(event.value("est_lon").toString(), QString::number(there.lon, 'f', 4));
}

TEST(FootageTree, ClipSetHasOneFilePerCamera) {
    QTemporaryDir root;
    ClipPlan plan;
    plan.seconds = 0.1;
    const FootageResult r = FootageTree::writeClipSet(root.filePath("loose"), kStart, ClipWriter::cameras(), plan);
    ASSERT_TRUE(r.ok()) << qPrintable(r.error);
    QStringList names;
    // The names are built in camera order and then sorted to match filesUnder.
    for (const QString& camera : ClipWriter::cameras()) names << "loose/2024-03-01_12-30-05-" + camera + ".mp4";
    names.sort();
    EXPECT_EQ(filesUnder(root.path()), names);
    EXPECT_EQ(r.files.size(), 6);
}

TEST(FootageTree, SampleIsTodaysRecentClipsAfterASavedAndASentryEvent) {
    const QDateTime now(QDate(2024, 3, 1), QTime(15, 42, 31));
    const QList<FootageTree::Recording> s = FootageTree::sample(now, ClipPlan());
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0].kind, FootageTree::Kind::Sentry);
    EXPECT_EQ(s[1].kind, FootageTree::Kind::Saved);
    EXPECT_EQ(s[2].kind, FootageTree::Kind::Recent);
    EXPECT_EQ(s[0].start, QDateTime(now.date(), QTime(15, 22)));
    // The recent clips begin 60 s after the start of the saved event's second clip, so the two
    // recordings follow on without overlapping.
    EXPECT_EQ(FootageTree::clipStart(s[2], 0).toSecsSinceEpoch() - FootageTree::clipStart(s[1], 1).toSecsSinceEpoch(), 60);
    // The index one past the last clip gives the moment the next would start, so this checks that
    // the last clip's whole slot has passed by now.
    EXPECT_LE(FootageTree::clipStart(s[2], s[2].clips), now);
    for (const auto& r : s) EXPECT_EQ(r.cameras, ClipWriter::cameras());
    // Just after midnight the sample stays on the day.
    EXPECT_EQ(FootageTree::sample(QDateTime(now.date(), QTime(0, 3)), ClipPlan())[0].start.date(), now.date());
}
