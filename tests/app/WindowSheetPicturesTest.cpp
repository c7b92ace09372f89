// Pictures of the window playing a recording with each of its sheets up, and with the glass
// look on: window-settings-general.png, window-settings-appearance.png, window-whats-new.png,
// window-release-notes.png, window-shortcuts.png, window-about.png, window-glass.png (Frosted,
// the glass-amount bar up) and window-glass-settings.png (the Appearance tab over the glass).
#include "PlaybackFixture.h"

#include "app/Alpha.h"
#include "kit/Sheet.h"
#include "kit/Theme.h"
#include "platform/Defaults.h"
#include "platform/Notify.h"
#include "player/PlaybackEngine.h"
#include "kit/Btn.h"
#include "screens/AboutSheet.h"
#include "screens/GlassBar.h"
#include "screens/ReleaseNotesSheet.h"
#include "screens/SettingsSheet.h"
#include "screens/ShortcutsSheet.h"
#include "screens/WhatsNewSheet.h"
#include "support/EventLoop.h"
#include "support/OutputDir.h"

class WindowSheetPictures : public PlaybackTest {
protected:
    // Runs even when a failed assertion ends a test early, so the look and the version stored here
    // don't leak into later tests.
    void TearDown() override {
        PlaybackTest::TearDown();
        for (const char* key : {"glass", "glassAmount", "edges", "lastSeenVersion"}) Defaults::standard().remove(key);
    }
    // Grabs the whole window, with the sheet drawn over it; a picture that can't be written fails
    // the test but lets the remaining ones be taken.
    void save(const QString& file) {
        spinPosted();  // the sheet's layouts
        const QImage picture = app->chrome().window()->grab().toImage();
        EXPECT_TRUE(picture.save(testOutputDir() + "/" + file)) << file.toStdString();
    }
    // Leaves the recording paused, so that playback does not move on between one picture and the
    // next.
    void openPaused() {
        launchOnFootage();
        open(saved());
        app->screen().engine()->pause();
        // The chrome fades in once the loading view has gone.
        ASSERT_TRUE(spinUntil([&] {
            // One part still fading keeps the wait going: with opacities 1, 1 and 0.6 this answers
            // false and the condition is tried again.
            for (QWidget* part : app->chrome().chromeParts())
                if (Alpha::of(part) < 1) return false;
            return true;
        }));
    }
};

TEST_F(WindowSheetPictures, EachSheetOverThePlayingWindow) {
    openPaused();
    WindowSheets& sheets = app->sheets();
    struct Shot {
        QString file;
        std::function<Sheet*()> open;
    };
    // Each entry opens its sheet before reading the accessor, because opening is what puts the new
    // sheet there.
    const std::vector<Shot> shots{
        {"window-settings-general.png", [&]() -> Sheet* { sheets.openSettings(); return sheets.settings(); }},
        {"window-settings-appearance.png",
         [&]() -> Sheet* {
             sheets.openSettings();
             sheets.settings()->selectTab(1);
             return sheets.settings();
         }},
        {"window-whats-new.png",
         [&]() -> Sheet* {
             // The sheet is offered only after an update: with no version stored, or a newer one
             // such as 99.0, nothing would open.
             Defaults::standard().set("lastSeenVersion", "0.0.1");
             sheets.maybeShowWhatsNew();
             return sheets.whatsNewSheet();
         }},
        {"window-release-notes.png", [&]() -> Sheet* { sheets.openReleaseNotes(); return sheets.notesSheet(); }},
        {"window-shortcuts.png", [&]() -> Sheet* { sheets.menuShortcuts(); return sheets.shortcuts(); }},
        {"window-about.png", [&]() -> Sheet* { sheets.showAbout(); return sheets.aboutSheet(); }},
    };
    for (const Shot& shot : shots) {
        Sheet* sheet = shot.open();
        // Stops before a picture without its sheet is saved, and before close() is called on null.
        ASSERT_TRUE(sheet && sheet->shown()) << shot.file.toStdString();
        save(shot.file);
        // Closed before the next entry opens, so each picture holds a single sheet.
        sheet->close();
    }
}

TEST_F(WindowSheetPictures, TheGlassLook) {
    // Both settings are stored before openPaused() launches the window, so it starts with the
    // glass look.
    Defaults::standard().set("glass", "frost");
    Defaults::standard().set("edges", "on");
    openPaused();
    GlassBar::show(content());
    save("window-glass.png");
    // The bar goes first, so the second picture has only the settings over the glass.
    GlassBar::dismiss(content());
    app->sheets().openSettings();
    app->sheets().settings()->selectTab(1);
    save("window-glass-settings.png");
}
