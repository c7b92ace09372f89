// The annotated clip export: the stretch it covers, the output size of each shape and camera
// shape, items at their recording times across a clip without the camera's video, and an export
// from the share strip to its outcome and the menu offered for the file.
#include "WorkspaceFixture.h"

#include "annotate/VellExport.h"
#include "annotate/VellRender.h"
#include "kit/Btn.h"
#include "kit/PopMenu.h"
#include "media/FrameGrabber.h"
#include "support/EventLoop.h"
#include "support/Pictures.h"
#include "support/TestRecording.h"
#include "support/VideoProbe.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
using Range = VellController::Range;

// Mean luma of the middle of the picture at output time `t`.
double brightness(const QString& file, double t) {
    const std::optional<QImage> picture = FrameGrabber::grab(file, t, {4096, 4096});
    if (!picture) return -1;
    return meanGray(*picture, QRect(picture->width() / 4, picture->height() / 4, picture->width() / 2, picture->height() / 2));
}

struct Exported {
    QString path;
    std::optional<ErrorValue> error;
    bool done = false;
};

Exported exportNow(const std::vector<Slot>& slots, Camera camera, Range range, const VellDoc& doc, const QString& folder,
                   const QString& stem) {
    Exported result;
    std::vector<double> progress;
    VellExport::run(slots, camera, range, doc, {}, folder, stem, [&](double p) { progress.push_back(p); },
                    [&](const Core::Rendered& outcome) {
                        result.path = outcome.path;
                        result.error = outcome.error;
                        result.done = true;
                    });
    EXPECT_TRUE(spinUntil([&] { return result.done; }, kWait));
    return result;
}
}  // namespace

TEST(VellExportRange, GrowsFromThePlayheadOverWhatIsNearIt) {
    struct Case {
        const char* what;
        double now, total;
        std::vector<Range> spans;
        Range range;
    };
    const Case cases[] = {
        {"alone", 30, 100, {}, {23, 37}},
        {"near the start", 3, 100, {}, {0, 10}},
        {"near the end", 100, 104, {}, {93, 104}},
        {"in an item", 35, 100, {{30, 40}}, {28, 42}},
        {"with one within a second of it", 35, 100, {{30, 40}, {40.5, 45}}, {28, 47}},
        {"three passes, not four", 10, 100, {{19, 20}, {16, 18}, {13, 15}, {10.5, 12}}, {8, 20}},
        {"shorter than a second", 10, 100, {{10, 10.5}}, {3, 17}},
        {"a recording shorter than the range", 0, 1, {}, {0, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(VellController::rangeAround(c.now, c.total, c.spans), c.range) << c.what;
}

TEST(VellExportSize, TheCropIsMeasuredInTheExportedCamerasOwnPicture) {
    static const TestRecording shapes([] {
        TestRecording::Plan plan;
        plan.slots = 1;
        plan.seconds = 0.5;
        plan.vary = [](int, Camera camera, ClipPlan& clip) {
            if (camera == Camera::front) clip.width = 1448, clip.height = 938;
            if (camera == Camera::back) clip.width = 1280, clip.height = 960;
        };
        return plan;
    }());
    struct Case {
        Camera camera;
        QString shape;
        QSize size;
        double height;
    };
    const Case cases[] = {
        {Camera::front, "9:16", {528, 938}, 938},
        {Camera::front, "16:9", {1448, 814}, 938},
        {Camera::front, "1:1", {938, 938}, 938},
        {Camera::front, "4:5", {528, 938}, 938},  // any other shape is portrait
        // 1086 units high: portrait 610.875 wide, 0.884 pixels a unit.
        {Camera::back, "9:16", {540, 960}, 1086},
        {Camera::back, "16:9", {1280, 720}, 1086},
    };
    for (const Case& c : cases) {
        VellDoc doc;
        doc.shape = c.shape;
        const VellExport::Laid laid = VellExport::lay(shapes.timeline.slots, c.camera, {0, 0.5}, doc);
        ASSERT_TRUE(laid.plan) << laid.error->text().toStdString();
        EXPECT_EQ(laid.plan->size, c.size) << c.shape.toStdString() << " " << Cameras::key(c.camera).toStdString();
        EXPECT_EQ(laid.plan->height, c.height);
        EXPECT_EQ(laid.plan->rate, 36);
    }
}

TEST(VellExportTiming, ItemsKeepTheirRecordingTimesAfterAClipWithoutTheCamera) {
    // Three 2 s clips, the back camera missing from the middle one.
    const TestRecording& gap = TestRecording::standard();
    const std::vector<Slot>& slots = gap.timeline.slots;
    ASSERT_EQ(slots.size(), 3u);
    ASSERT_FALSE(slots[1].urls.count(Camera::back));
    const double first = slots[0].lengthSec(), third = slots[2].startSec();
    VellItem spot;
    spot.id = 1;
    spot.cam = Cameras::raw(Camera::back);
    spot.kind = VellKind::spot;
    spot.x = 20, spot.y = 20, spot.x2 = 40, spot.y2 = 40;  // a small hole in a corner
    spot.from = third + 0.6;
    spot.to = third + 1.2;
    VellDoc doc;
    doc.items = {spot};
    doc.shape = "16:9";
    QTemporaryDir out;
    const QString file = out.path() + "/timing.mp4";

    const Exported done = exportNow(slots, Camera::back, {0, gap.timeline.totalSec()}, doc, out.path(), "timing");
    ASSERT_FALSE(done.error) << done.error->text().toStdString();
    EXPECT_EQ(done.path, file);
    const VideoProbe probe = VideoProbe::of(file);
    EXPECT_NEAR(probe.duration, first + slots[2].lengthSec(), 0.05);  // the middle clip left out

    // The third clip follows the first on the output; the spotlight darkens it 0.6 s to 1.2 s in.
    const double plain = brightness(file, first + 0.3), dark = brightness(file, first + 0.9);
    EXPECT_GT(plain, 40);
    EXPECT_LT(dark, plain * 0.6);
    EXPECT_GT(brightness(file, first + 1.5), plain * 0.8);
    EXPECT_GT(brightness(file, 0.9), plain * 0.8);  // the first clip at the same time into it

    // A stretch where the camera has no video.
    const Exported none = exportNow(slots, Camera::back, {slots[1].startSec() + 0.2, slots[1].startSec() + 1.5}, doc,
                                    out.path(), "none");
    ASSERT_TRUE(none.error);
    EXPECT_EQ(none.error->domain, "vell");
    EXPECT_EQ(none.error->code, 1);
    EXPECT_EQ(none.error->message, "No Back video in that stretch.");
    EXPECT_FALSE(QFile::exists(out.path() + "/none.mp4"));
}

TEST_F(Workspace, AnExportFromTheShareStripEndsWithItsFileOffered) {
    // The desktop's videos folder is another one than ~/Videos.
    const QString dirs = QDir::homePath() + "/.config/user-dirs.dirs";
    QDir().mkpath(QFileInfo(dirs).path());
    {
        QFile f(dirs);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("XDG_VIDEOS_DIR=\"$HOME/Filme\"\n");
    }
    struct Restore {
        QString file;
        ~Restore() { QFile::remove(file); }
    } restore{dirs};
    VellController& vell = *made;
    VellDoc doc;
    doc.items = {item(VellKind::arrow, 1, 0, 2)};
    open(doc);
    vell.share(true);
    chooseWholeClip();
    const Range range = vell.exportRange();
    EXPECT_EQ(range, vell.span());
    Btn* go = nullptr;
    for (Btn* b : vell.strip()->findChildren<Btn*>())
        if (b->title() == "Export") go = b;
    ASSERT_TRUE(go);
    const QPointer<Btn> clicked(go);
    QTest::mouseClick(go, Qt::LeftButton);
    EXPECT_TRUE(vell.exporting());
    // The click rebuilt the strip; the button it came from outlives its own click.
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(vell.strip()->isAncestorOf(clicked));
    bool making = false, bar = false;
    for (Btn* b : vell.strip()->findChildren<Btn*>()) making |= b->title() == "Making..." && !b->enabled();
    bar = vell.strip()->isAncestorOf(vell.progress());
    EXPECT_TRUE(making);
    EXPECT_TRUE(bar);
    ASSERT_TRUE(spinUntil([&] { return !vell.exporting(); }, kWait));

    // The folder written to, in the same words.
    EXPECT_EQ(vell.message(), "Saved to Filme/Zentrel/Test Exports");
    ASSERT_TRUE(vell.exported());
    const QString file = *vell.exported();
    EXPECT_EQ(QFileInfo(file).dir().path(), QDir::homePath() + "/Filme/Zentrel/Test Exports");
    EXPECT_TRUE(QRegularExpression(R"(^Zentrel 9x16 \d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.mp4$)").match(QFileInfo(file).fileName()).hasMatch())
        << file.toStdString();
    const VideoProbe probe = VideoProbe::of(file);
    EXPECT_EQ(probe.size, QSize(180, 320));  // 9:16 of the 494 x 320 front camera
    EXPECT_NEAR(probe.duration, range.second - range.first, 0.05);
    bool folder = false;
    for (Btn* b : vell.strip()->findChildren<Btn*>()) folder |= b->title() == "Show in Folder";
    EXPECT_TRUE(folder);

    // The menu at the Export button: Open, Show in Folder, Copy; Copy puts the file on the
    // clipboard as a URI list.
    ASSERT_TRUE(PopMenu::current());
    const auto rows = PopMenu::current()->snapshotView()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(rows.size(), 3);
    QTest::mouseClick(rows[2], Qt::LeftButton, {}, {20, 15});
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied && copied->hasUrls());
    EXPECT_EQ(copied->urls(), QList<QUrl>{QUrl::fromLocalFile(file)});

    // Any choice of the strip clears the outcome.
    for (Btn* b : vell.strip()->findChildren<Btn*>()) {
        if (b->title() != "Vertical") continue;
        QTest::mouseClick(b, Qt::LeftButton);
        break;
    }
    ASSERT_TRUE(PopMenu::current());
    QTest::mouseClick(PopMenu::current()->snapshotView()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)[0],
                      Qt::LeftButton, {}, {20, 15});
    EXPECT_EQ(vell.message(), "");
    EXPECT_TRUE(vell.exported());
}
