// The export dialog from the window, on generated footage: the snapshot it opens with (the
// saved moment, the names, the cameras, the edit), a video, a GIF and a photo exported into a
// test export folder and read back with ffprobe, the free names of a second GIF, the saved card
// and Escape, nothing without a recording, and the developer hook that starts a run by itself.
#include "PlaybackFixture.h"

#include "app/ExportOpening.h"
#include "core/Core.h"
#include "exporter/ExportSheet.h"
#include "exporter/GifTrim.h"
#include "exporter/SavedCard.h"
#include "kit/Btn.h"
#include "kit/CutField.h"
#include "player/PlaybackEngine.h"
#include "render/Renderer.h"
#include "support/EventLoop.h"
#include "support/ToolProbe.h"

#include <QTemporaryDir>

class ExportWindow : public PlaybackTest {
protected:
    // As main() does before the window.
    static void SetUpTestSuite() {
        PlaybackTest::SetUpTestSuite();
        Renderer::install();
    }
    void SetUp() override {
        PlaybackTest::SetUp();
        Core::shared().setOutDir(out.path());
    }
    void TearDown() override {
        qunsetenv("ZENTREL_SHEET");
        PlaybackTest::TearDown();
    }
    ExportSheet* openSheet() {
        ExportSheet* before = app->sheets().sheet();
        QTest::mouseClick(app->sheets().exportBtn(), Qt::LeftButton);
        ExportSheet* sheet = app->sheets().sheet();
        return sheet != before && sheet->shown() ? sheet : nullptr;
    }
    // Exports `kind` from a newly opened dialog and answers the file written.
    QString save(SaveKind kind) {
        ExportSheet* sheet = openSheet();
        EXPECT_TRUE(sheet);
        if (!sheet) return {};
        if (kind != SaveKind::video) sheet->pick(kind);
        QTest::mouseClick(sheet->goBtn(), Qt::LeftButton);
        EXPECT_TRUE(spinUntil([&] { return sheet->closed(); }, 120)) << sheet->job()->error().toStdString();
        EXPECT_TRUE(spinUntil([&] { return !content()->findChildren<SavedCard*>().isEmpty(); }));
        const QString path = sheet->job()->out();
        // The card takes the pointer until it has faded out.
        SavedCard::dismiss(content());
        EXPECT_TRUE(spinUntil([&] { return content()->findChildren<SavedCard*>().isEmpty(); }));
        return path;
    }
    QTemporaryDir out;
};

TEST_F(ExportWindow, SavesAVideoAGifAndAPhotoOfTheSavedMoment) {
    launchOnFootage();
    open(saved());
    ASSERT_TRUE(spinUntil([&] { return app->sheets().exportBtn()->isVisible(); }));
    // The clip under the playhead has its driving data read while it plays.
    ASSERT_TRUE(spinUntil([&] {
        const Slot& first = app->screen().engine()->timeline().slots.front();
        return app->screen().tele().sample(first.urls.at(Camera::front), 1.0, 4).has_value();
    }, 10));
    ExportSheet* sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->cfg().hasTele);
    EXPECT_FALSE(app->screen().engine()->isPlaying());
    EXPECT_EQ(app->screen().playBtn()->title(), "Play");
    const ExportSheet::Config& cfg = sheet->cfg();
    EXPECT_TRUE(cfg.watch);
    ASSERT_TRUE(app->screen().trigT());
    const double trigger = *app->screen().trigT(), total = app->screen().engine()->totalSec();
    ASSERT_TRUE(cfg.moment);
    EXPECT_DOUBLE_EQ(cfg.moment->first, 0);
    EXPECT_DOUBLE_EQ(cfg.moment->second, std::min(trigger + 10, total));
    EXPECT_EQ(cfg.defaultName, "saved moment");
    EXPECT_EQ(cfg.prefix, "Zentrel " + saved().date + " 12.00");
    EXPECT_EQ(cfg.cameras.size(), 6u);
    EXPECT_EQ(sheet->nameField()->text(), "saved moment");
    sheet->close();

    const QString base = out.path() + "/" + cfg.prefix + " saved moment";
    const QString video = save(SaveKind::video);
    EXPECT_EQ(video, base + ".mp4");
    const ToolProbe v = ToolProbe::of(video);
    EXPECT_EQ(v.codec, "h264");
    EXPECT_EQ(v.size, QSize(320, 208));
    EXPECT_NEAR(v.duration, std::min(trigger + 10, total), 0.05);

    const QString gif = save(SaveKind::gif);
    EXPECT_EQ(gif, base + ".gif");
    const ToolProbe g = ToolProbe::of(gif);
    EXPECT_EQ(g.codec, "gif");
    EXPECT_LE(std::max(g.size.width(), g.size.height()), 480);
    EXPECT_EQ(g.size, QSize(320, 208));
    EXPECT_EQ(g.frames(), 40);  // the 4 s first offered, 10 a second
    for (double d : g.frameDurations) EXPECT_NEAR(d, 0.1, 1e-6);
    EXPECT_TRUE(loopsForEver(gif));
    EXPECT_EQ(save(SaveKind::gif), base + " 2.gif");

    const QString photo = save(SaveKind::photo);
    EXPECT_EQ(photo, base + ".png");
    const ToolProbe p = ToolProbe::of(photo);
    EXPECT_EQ(p.codec, "png");
    EXPECT_EQ(p.size, QSize(320, 208));
}

TEST_F(ExportWindow, CardLeavesWithEscapeAndAnEditOpensTheExportOfIt) {
    launchOnFootage();
    open(saved());
    SavedCard* card = SavedCard::show(out.filePath("x.mp4"), content());
    key(Qt::Key_Escape);
    EXPECT_TRUE(card->leaving());
    EXPECT_FALSE(SavedCard::dismiss(content()));  // already leaving
    EXPECT_TRUE(spinUntil([&] { return content()->findChildren<SavedCard*>().isEmpty(); }));

    // In edit mode with a cut the dialog exports the edit's kept ranges.
    app->edit().setEdit(true);
    app->edit().setSel(TimeRange{2, 4});
    app->edit().removeSel();
    ExportSheet* sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->cfg().watch);
    EXPECT_TRUE(sheet->cfg().hasEdits);
    EXPECT_EQ(sheet->cfg().defaultName, "edit");
    ASSERT_EQ(sheet->keep().size(), 2u);
    EXPECT_EQ(sheet->keep()[0], TimeRange(0, 2));
    EXPECT_EQ(sheet->goBtn()->title(), "Export");
    EXPECT_FALSE(sheet->chosen().first.empty());
}

TEST_F(ExportWindow, NothingWithoutARecordingAndTheHookStartsARun) {
    // Asked before any folder is open: once one is, the window may show its first recording.
    launch();
    app->openExport();
    EXPECT_FALSE(app->sheets().sheet());

    app->folders().openFolder(root);
    ASSERT_TRUE(spinUntil([&] { return app->panel().allEvents().size() == 3; }, 20));
    open(saved());
    qputenv("ZENTREL_SHEET", "2");
    app->openExport();
    ExportSheet* sheet = app->sheets().sheet();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->job());
    ASSERT_TRUE(spinUntil([&] { return sheet->job() != nullptr; }, 10));
    EXPECT_TRUE(spinUntil([&] { return sheet->closed(); }, 120));
    EXPECT_TRUE(QFileInfo::exists(sheet->job()->out()));
}
