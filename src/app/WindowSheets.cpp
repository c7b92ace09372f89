// The sheets over the main window. Those whose screens are built later do the least that keeps
// the window honest: nothing; the screen that comes replaces each.
#include "app/WindowSheets.h"

#include "app/NativeApp.h"
#include "kit/Btn.h"
#include "screens/UpdateCheck.h"
#include "screens/UpdateSheet.h"

WindowSheets::WindowSheets(NativeApp& app)
    : app_(app),
      exportBtn_(made_(new Btn(QStringLiteral("Save video"), Btn::Style::primary, [this] { openExport(); }))) {
    exportBtn_->hide();
}

WindowSheets::~WindowSheets() { made_.deleteAll(); }

void WindowSheets::showExportButton() { exportBtn_->show(); }

UpdateSheet* WindowSheets::updateSheet() const { return updateSheet_; }

void WindowSheets::checkForUpdates() {
    UpdateCheck::check(UpdateCheck::url(), UpdateCheck::myVersion(),
                       [self = QPointer<WindowSheets>(this)](UpdateCheck::Result result) {
                           QWidget* host = self ? self->app_.chrome().contentView() : nullptr;
                           if (!host) return;
                           auto* sheet = new UpdateSheet(host, result, self);
                           sheet->onNotes = [self] {
                               if (self) self->openReleaseNotes();
                           };
                           if (self->updateSheet_) self->updateSheet_->deleteLater();
                           self->updateSheet_ = sheet;
                           sheet->show();
                       });
}

void WindowSheets::replayIntro() { startIntro(true, false); }

void WindowSheets::changeVehicle() { startIntro(true, true); }

// The welcome intro.
void WindowSheets::startIntro(bool, bool) {}

// The what's-new sheet. "lastSeenVersion" is left alone, so its decision is still to be taken.
void WindowSheets::maybeShowWhatsNew() {}

// The about, settings, release-notes and shortcuts sheets.
void WindowSheets::showAbout() {}
void WindowSheets::openSettings() {}
void WindowSheets::openReleaseNotes() {}
void WindowSheets::menuShortcuts() {}

// The export dialog.
void WindowSheets::openExport() {}
