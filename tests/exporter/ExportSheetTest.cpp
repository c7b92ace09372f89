// The export dialog over a generated recording: its rows for each way it is opened, the scope,
// the range bar and its window, the camera, the kinds with the GIF picker and the photo's
// instant, and the run: the name, the progress, a failure shown and tried again, the sheet
// closed during a run, the shape taken when Export was pressed, and no temporary folder left.
#include "SheetFixture.h"

#include "exporter/GifTrim.h"
#include "exporter/PreviewPlayer.h"
#include "exporter/PreviewView.h"
#include "exporter/RangeBar.h"
#include "exporter/SavedCard.h"
#include "exporter/Stills.h"
#include "kit/Bar.h"
#include "kit/Btn.h"
#include "kit/Check.h"
#include "kit/CutField.h"
#include "kit/Label.h"
#include "kit/PopMenu.h"
#include "kit/Radio.h"
#include "kit/Scrub.h"
#include "render/Renderer.h"
#include "support/EventLoop.h"
#include "support/ToolProbe.h"

#include <QDir>
#include <QLabel>
#include <QTest>

#include <cmath>
#include <numeric>

namespace {
double lengthOf(const std::vector<Core::Piece>& pieces) {
    return std::accumulate(pieces.begin(), pieces.end(), 0.0, [](double s, const Core::Piece& p) { return s + p.dur; });
}


bool shown(QWidget* view) { return view && view->isVisibleTo(view->window()); }

QStringList stillFolders() {
    return QDir(QDir::tempPath()).entryList({"zt-still-*"}, QDir::Dirs | QDir::Hidden);
}
}  // namespace

class ExportSheetTest : public SheetTest {
protected:
    static void SetUpTestSuite() { Renderer::install(); }
    // Presses go and waits for the run to end.
    void run() {
        QTest::mouseClick(sheet->goBtn(), Qt::LeftButton);
        ASSERT_TRUE(sheet->job());
        ASSERT_TRUE(spinUntil([&] { return sheet->closed() || !shown(sheet->progress()); }, 120));
    }
    QString finished() {
        EXPECT_TRUE(spinUntil([&] { return sheet->closed(); }, 120));
        return sheet->job()->out();
    }
};

TEST_F(ExportSheetTest, RowsFollowHowTheDialogWasOpened) {
    // Watching: camera, no radios, no range bar; the readout box with driving data.
    open(watching(5));
    EXPECT_TRUE(shown(sheet->camBtn()));
    EXPECT_EQ(sheet->camBtn()->title(), "1  Front");
    EXPECT_FALSE(sheet->momentRadio());
    EXPECT_FALSE(shown(sheet->rangeBar()));
    EXPECT_TRUE(shown(sheet->hudBox()));
    EXPECT_FALSE(shown(sheet->kindNote()));
    EXPECT_FALSE(shown(sheet->progress()));
    EXPECT_EQ(sheet->goBtn()->title(), "Save video");
    EXPECT_EQ(sheet->nameField()->text(), "clip");
    EXPECT_EQ(sheet->keep(), (std::vector<TimeRange>{{3.95, 7.9}}));  // the clip under the playhead
    EXPECT_EQ(sheet->panel()->width(), 520);
    EXPECT_GE(sheet->panel()->height(), 300);

    // An edit with a saved moment and no edits: both radios, the moment chosen, the range bar.
    open(editing({{0, Camera::front}}, {}, TimeRange{2, 9}));
    ASSERT_TRUE(sheet->momentRadio() && sheet->wholeRadio());
    EXPECT_EQ(sheet->momentRadio()->text(), "Around the saved moment: 0:07.0 (0:02.0 to 0:09.0)");
    EXPECT_EQ(sheet->wholeRadio()->text(), "Whole recording: 0:11.8");
    EXPECT_TRUE(sheet->momentRadio()->on());
    EXPECT_FALSE(sheet->wholeRadio()->on());
    EXPECT_FALSE(sheet->camBtn());
    EXPECT_TRUE(shown(sheet->rangeBar()));
    EXPECT_EQ(sheet->rangeText()->text(),
              "From 0:02.0 to 0:09.0. 0:07.0 long, out of the 0:11.8 recording. Drag the handles to change the start and end.");
    EXPECT_EQ(sheet->goBtn()->title(), "Export");
    sheet->scopeChanged(false);
    EXPECT_EQ(sheet->keep(), (std::vector<TimeRange>{{0, total()}}));
    EXPECT_TRUE(sheet->wholeRadio()->on());
    EXPECT_FALSE(sheet->momentRadio()->on());

    // An edit with edits: no radios. Without driving data: no readout box.
    ExportSheet::Config cfg = editing({{0, Camera::front}, {5, Camera::back}}, {}, TimeRange{2, 9});
    cfg.hasTele = false;
    open(std::move(cfg));
    EXPECT_FALSE(sheet->momentRadio());
    EXPECT_FALSE(sheet->hudBox());
    EXPECT_EQ(sheet->keep(), (std::vector<TimeRange>{{0, total()}}));
}

TEST_F(ExportSheetTest, RangeBarWindowAndDrag) {
    struct Case {
        double a, b, total, winA, winB;
    };
    for (const Case& c : std::vector<Case>{{100, 110, 1800, 80, 130},
                                           {100, 130, 1800, 70, 160},
                                           {100, 800, 1800, 0, 1800},
                                           {30, 40, 120, 0, 120},
                                           {5, 15, 1800, 0, 35},
                                           {1780, 1797, 1800, 1760, 1800}}) {
        const auto [winA, winB] = ExportSheet::rangeWindow(c.a, c.b, c.total);
        EXPECT_DOUBLE_EQ(winA, c.winA) << c.a << " " << c.b;
        EXPECT_DOUBLE_EQ(winB, c.winB) << c.a << " " << c.b;
    }

    // A drag that ends sets the scope and leaves the bar's window where it was.
    open(editing({{0, Camera::front}}, {{0, 3}, {10, 12}}));
    RangeBar* bar = sheet->rangeBar();
    ASSERT_TRUE(shown(bar));
    EXPECT_DOUBLE_EQ(bar->winA, 0);
    EXPECT_DOUBLE_EQ(bar->winB, total());
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(int(bar->xOf(6)), 17));
    QTest::mouseMove(bar, QPoint(int(bar->xOf(5)), 17));
    EXPECT_EQ(sheet->rangeText()->text().left(22), "From 0:05.0 to 0:10.0.");
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(int(bar->xOf(5)), 17));
    ASSERT_EQ(sheet->keep().size(), 1u);
    EXPECT_NEAR(sheet->keep()[0].first, 5, 0.06);
    EXPECT_DOUBLE_EQ(sheet->keep()[0].second, 10);
    EXPECT_DOUBLE_EQ(bar->winB, total());
    EXPECT_NEAR(sheet->playhead()->maxValue(), 5, 0.06);
}

// Over several kept ranges a press on the bar would make the edit one short stretch: the bar
// and its text are not shown, and the export keeps every range.
TEST_F(ExportSheetTest, SeveralKeptRangesShowNoRangeBar) {
    open(editing({{0, Camera::front}}, {{2, 4}, {7, 8}}));
    EXPECT_EQ(sheet->keep(), (std::vector<TimeRange>{{0, 2}, {4, 7}, {8, total()}}));
    EXPECT_FALSE(shown(sheet->rangeBar()));
    EXPECT_FALSE(shown(sheet->rangeText()));
    EXPECT_NEAR(lengthOf(sheet->chosen().first), total() - 3, 1e-9);
    EXPECT_EQ(sheet->previewTime()->text(), "0:00 / " + ExportSheet::fmt(total() - 3));
}

TEST_F(ExportSheetTest, CameraChoiceAndPiecesWithoutVideo) {
    open(watching(5));
    QTest::mouseClick(sheet->camBtn(), Qt::LeftButton);
    EXPECT_TRUE(PopMenu::current());
    PopMenu::current()->close();
    // The back camera has no file in the middle clip: its front file stands in.
    const auto back = std::find(sheet->cfg().cameras.begin(), sheet->cfg().cameras.end(), Camera::back);
    sheet->pickCamera(int(back - sheet->cfg().cameras.begin()));
    EXPECT_EQ(sheet->camBtn()->title(), "2  Back");
    ASSERT_EQ(sheet->chosen().first.size(), 1u);
    EXPECT_TRUE(sheet->chosen().first[0].file.endsWith("-front.mp4"));
    sheet->pickCamera(int(std::find(sheet->cfg().cameras.begin(), sheet->cfg().cameras.end(), Camera::leftRepeater) -
                          sheet->cfg().cameras.begin()));
    EXPECT_EQ(sheet->camBtn()->title(), "4  L Repeater");
    EXPECT_TRUE(sheet->chosen().first[0].file.endsWith("-left_repeater.mp4"));

    // No pieces for the scope: go is off and pressing it does nothing.
    ExportSheet::Config cfg = watching(5);
    cfg.pieces = [](const std::vector<TimeRange>&, std::optional<Camera>) { return std::vector<Core::Piece>(); };
    open(std::move(cfg));
    EXPECT_FALSE(sheet->goBtn()->enabled());
    EXPECT_EQ(sheet->previewTime()->text(), "0:00 / 0:00.0");
    sheet->go();
    EXPECT_FALSE(sheet->job());
}

TEST_F(ExportSheetTest, KindsGifPickerAndPhotoInstant) {
    // GIF while watching at 6 s of 11.85: the stretch offered is all of it, the first 6 to 10.
    open(watching(6));
    sheet->pick(SaveKind::gif);
    ASSERT_TRUE(sheet->trim());
    EXPECT_DOUBLE_EQ(sheet->trim()->total(), total());
    EXPECT_DOUBLE_EQ(sheet->trim()->bar()->a(), 6);
    EXPECT_DOUBLE_EQ(sheet->trim()->bar()->b(), 10);
    EXPECT_EQ(sheet->trim()->info(), "4.0 seconds from 0:06.0, about 3 MB. Drag the ends, up to 6 seconds.");
    EXPECT_EQ(sheet->kindNote()->text(), "A small looping GIF.");
    EXPECT_EQ(sheet->goBtn()->title(), "Save GIF");
    EXPECT_FALSE(shown(sheet->preview()));
    EXPECT_NEAR(lengthOf(sheet->chosen().first), 4, 1e-9);
    // Another camera rebuilds the picker for it.
    GifTrim* before = sheet->trim();
    sheet->pickCamera(1);
    EXPECT_NE(sheet->trim(), before);
    EXPECT_TRUE(sheet->chosen().first.back().file.endsWith("-back.mp4"));
    // Back to video: no picker, the preview again.
    sheet->pick(SaveKind::video);
    EXPECT_FALSE(sheet->trim());
    EXPECT_TRUE(shown(sheet->preview()));
    EXPECT_EQ(sheet->goBtn()->title(), "Save video");

    // A photo from the very end of the recording; the preview (of the last clip) stops on it.
    open(watching(total()));
    sheet->pick(SaveKind::photo);
    EXPECT_EQ(sheet->kindNote()->text(), "The picture at " + ExportSheet::fmt(total()) + ".");
    EXPECT_EQ(sheet->goBtn()->title(), "Save photo");
    auto [pieces, from] = sheet->chosen();
    EXPECT_NEAR(from, total() - 0.2, 1e-9);
    EXPECT_NEAR(lengthOf(pieces), 0.2, 1e-9);
    const double inClip = from - recording().timeline.slots.back().startSec();
    EXPECT_NEAR(sheet->playhead()->value(), inClip, 1e-9);
    EXPECT_FALSE(sheet->player()->playing());
    EXPECT_EQ(sheet->previewBtn()->title(), "Preview");
    ASSERT_TRUE(spinUntil([&] { return std::abs(sheet->player()->time() - inClip) < 0.05; }, 10));

    // The GIF picker's preview takes the shape, as the dialog's does.
    sheet->pickShape(true);
    sheet->pick(SaveKind::gif);
    ASSERT_TRUE(sheet->trim());
    EXPECT_EQ(sheet->trim()->picture()->size(), QSize(152, 270));
    sheet->pickShape(false);
    EXPECT_EQ(sheet->trim()->picture()->size(), QSize(480, 270));

    // In an edit the GIF and the photo follow the preview's playhead on the edit's own time.
    open(editing({{0, Camera::front}}, {{0, 2}}));
    sheet->playhead()->setValue(9);
    sheet->pick(SaveKind::photo);
    sheet->skim(9);
    EXPECT_EQ(sheet->kindNote()->text(), "The picture at the playhead, 0:09.0.");
    std::tie(pieces, from) = sheet->chosen();
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NEAR(pieces[0].ss, 11 - 7.9 + 0.05, 1e-9);  // 11 s on the recording, in the last clip
    sheet->playhead()->setValue(4);
    sheet->pick(SaveKind::gif);
    ASSERT_TRUE(sheet->trim());
    EXPECT_DOUBLE_EQ(sheet->trim()->total(), total() - 2);
    EXPECT_DOUBLE_EQ(sheet->trim()->bar()->a(), 4);
    EXPECT_EQ(sheet->trim()->info(), "4.0 seconds from 0:04.0, about 3 MB. Drag the ends, up to 6 seconds.");
    EXPECT_FALSE(shown(sheet->rangeBar()));
}

TEST_F(ExportSheetTest, RunWritesTheFileUnderTheNameAndShowsTheCard) {
    open(watching(5));
    sheet->nameField()->setText(" \t drive home\t ");
    QTest::mouseClick(sheet->goBtn(), Qt::LeftButton);
    ASSERT_TRUE(sheet->job());
    EXPECT_FALSE(sheet->goBtn()->enabled());
    EXPECT_TRUE(shown(sheet->progress()));
    EXPECT_EQ(sheet->msg()->text(), "Rendering...");
    const QString path = finished();
    EXPECT_EQ(path, out.path() + "/Zentrel 2024-05-01 12.00 drive home.mp4");
    const ToolProbe probe = ToolProbe::of(path);
    EXPECT_EQ(probe.size, QSize(640, 416));
    EXPECT_EQ(probe.frames(), 119);  // 3.95 s at 30 a second
    ASSERT_TRUE(spinUntil([&] { return !host->findChildren<SavedCard*>().isEmpty(); }));

    // Only blanks: the default name; GIF and photo leave no temporary folder behind.
    const QStringList before = stillFolders();
    open(watching(5));
    sheet->nameField()->setText("   ");
    sheet->pick(SaveKind::photo);
    sheet->go();
    EXPECT_EQ(finished(), out.path() + "/Zentrel 2024-05-01 12.00 clip.png");
    EXPECT_EQ(stillFolders(), before);
}

TEST_F(ExportSheetTest, FailureIsShownAndGoTriesAgain) {
    ExportSheet::Config cfg = watching(5);
    cfg.pieces = [](const std::vector<TimeRange>&, std::optional<Camera>) {
        return std::vector<Core::Piece>{{"/nonexistent/2024-05-01_12-00-00-front.mp4", 0.05, 1}};
    };
    const QStringList before = stillFolders();
    open(std::move(cfg));
    sheet->pick(SaveKind::photo);
    run();
    EXPECT_EQ(sheet->job()->state(), "error");
    EXPECT_TRUE(sheet->msg()->text().startsWith("Export failed: Could not open /nonexistent/")) << sheet->msg()->text().toStdString();
    EXPECT_TRUE(sheet->goBtn()->enabled());
    EXPECT_FALSE(shown(sheet->progress()));
    EXPECT_FALSE(sheet->closed());
    EXPECT_EQ(stillFolders(), before);
    // The message is the photo's: it stays while the kind does and goes with it.
    const QString failed = sheet->msg()->text();
    sheet->pick(SaveKind::photo);
    EXPECT_EQ(sheet->msg()->text(), failed);
    sheet->pick(SaveKind::video);
    EXPECT_TRUE(sheet->msg()->text().isEmpty());
    const std::shared_ptr<Core::Job> first = sheet->job();
    sheet->go();
    EXPECT_NE(sheet->job(), first);
    EXPECT_EQ(sheet->msg()->text(), "Rendering...");
    EXPECT_TRUE(shown(sheet->progress()));
    EXPECT_DOUBLE_EQ(sheet->progress()->value(), 0);
}

TEST_F(ExportSheetTest, ClosedDuringARunTheFileIsStillWrittenWithTheShapeOfThePress) {
    open(watching(5));
    sheet->pickShape(true);
    sheet->go();
    sheet->pickShape(false);  // after the press: not this run's
    const std::shared_ptr<Core::Job> job = sheet->job();
    QTest::keyClick(sheet->panel(), Qt::Key_Escape);  // as Close
    EXPECT_TRUE(sheet->closed());
    ASSERT_TRUE(spinUntil([&] { return job->state() != "running"; }, 120));
    spinFor(0.3);  // a negative check: the sheet's poll shows no card meanwhile
    EXPECT_EQ(job->state(), "done");
    EXPECT_TRUE(host->findChildren<SavedCard*>().isEmpty());
    EXPECT_EQ(ToolProbe::of(job->out()).size, QSize(234, 416));

    // A run that fails after the sheet was closed says so where the window asks.
    ExportSheet::Config cfg = watching(5);
    cfg.pieces = [](const std::vector<TimeRange>&, std::optional<Camera>) {
        return std::vector<Core::Piece>{{"/nonexistent/a-front.mp4", 0.05, 1}};
    };
    open(std::move(cfg));
    QString late;
    sheet->onLateFailure = [&](const QString& message) { late = message; };
    sheet->go();
    sheet->close();
    ASSERT_TRUE(spinUntil([&] { return !late.isEmpty(); }, 60));
    EXPECT_TRUE(late.startsWith("Export failed: Could not open")) << late.toStdString();
}

// The window may go while the dialog is up (quitting during a run): its rows go with it, and
// nothing the sheet still runs reaches for them.
TEST_F(ExportSheetTest, WindowGoingDuringARun) {
    open(watching(5));
    sheet->go();
    const std::shared_ptr<Core::Job> job = sheet->job();
    host.reset();
    EXPECT_TRUE(sheet->closed());
    ASSERT_TRUE(spinUntil([&] { return job->state() != "running"; }, 120));
    spinFor(0.3);  // a negative check: the poll and the preview's timer fire meanwhile
    sheet->close();
    EXPECT_EQ(job->state(), "done");
}

TEST_F(ExportSheetTest, PreviewLoopsKeepsItsPlayStateAndSkims) {
    open(watching(5));
    waitForPreview(false);
    QTest::mouseClick(sheet->previewBtn(), Qt::LeftButton);
    EXPECT_EQ(sheet->previewBtn()->title(), "Pause");
    // It plays past its end back into its start by itself.
    double latest = 0;
    bool wrapped = false;
    const double length = sheet->playhead()->maxValue();
    ASSERT_TRUE(spinUntil([&] {
        const double t = sheet->player()->time();
        if (latest > length - 0.6 && t < 1) wrapped = true;
        latest = t;
        EXPECT_LE(sheet->playhead()->value(), length);
        return wrapped;
    }, 30));
    EXPECT_EQ(sheet->previewBtn()->title(), "Pause");
    // A rebuild keeps playing; paused, it stays paused.
    sheet->refresh();
    EXPECT_EQ(sheet->previewBtn()->title(), "Pause");
    ASSERT_TRUE(spinUntil([&] { return !sheet->player()->pending() && sheet->player()->time() > 0.3; }, 20));
    QTest::mouseClick(sheet->previewBtn(), Qt::LeftButton);
    EXPECT_EQ(sheet->previewBtn()->title(), "Preview");
    sheet->refresh();
    EXPECT_EQ(sheet->previewBtn()->title(), "Preview");
    EXPECT_FALSE(sheet->player()->playing());
    // Skims coalesce: the last position is the one sought, exactly, also when they come
    // before the rebuilt player has arrived.
    for (double t = 0.1; t < 3; t += 0.1) sheet->skim(t);
    sheet->skim(2.5);
    ASSERT_TRUE(spinUntil([&] { return std::abs(sheet->player()->time() - 2.5) < 0.02; }, 10)) << sheet->player()->time();
    EXPECT_EQ(sheet->previewTime()->text(), "0:02.5 / " + ExportSheet::fmt(length));
}
