// The sheets, the welcome and the export dialog over the main window.
#include "app/WindowSheets.h"

#include "app/ExportOpening.h"
#include "app/NativeApp.h"
#include "exporter/ExportSheet.h"
#include "kit/Btn.h"
#include "platform/Env.h"
#include "platform/Queue.h"
#include "player/PlaybackEngine.h"
#include "screens/AboutSheet.h"
#include "screens/GlassBar.h"
#include "screens/ReleaseNotesSheet.h"
#include "screens/SettingsSheet.h"
#include "screens/ShortcutsSheet.h"
#include "screens/UpdateCheck.h"
#include "screens/UpdateSheet.h"
#include "screens/WelcomeFlow.h"
#include "screens/WhatsNewSheet.h"

namespace {
// Shows `sheet` and keeps it in `field`; the sheet that was there goes once the event loop
// comes round (it may be the one whose button asked for this).
template <class S>
void present(QPointer<S>& field, S* sheet) {
    // Only a sheet of the same kind is replaced; one of another kind stays up. The pointer is
    // already null if the earlier sheet has been deleted.
    if (field) field->deleteLater();
    field = sheet;
    sheet->show();
}
}  // namespace

// The button exists from the start, so it can be handed to the window's layout, but stays hidden
// until showExportButton().
WindowSheets::WindowSheets(NativeApp& app)
    : app_(app),
      exportBtn_(made_(new Btn(QStringLiteral("Save video"), Btn::Style::primary, [this] { openExport(); }))) {
    exportBtn_->hide();
}

WindowSheets::~WindowSheets() { made_.deleteAll(); }

void WindowSheets::showExportButton() { exportBtn_->show(); }

// These return null while no sheet of the kind has been opened, and again once it has been
// deleted.
UpdateSheet* WindowSheets::updateSheet() const { return updateSheet_; }
WhatsNewSheet* WindowSheets::whatsNewSheet() const { return whatsNewSheet_; }
ReleaseNotesSheet* WindowSheets::notesSheet() const { return notesSheet_; }
SettingsSheet* WindowSheets::settings() const { return settings_; }
AboutSheet* WindowSheets::aboutSheet() const { return aboutSheet_; }
ShortcutsSheet* WindowSheets::shortcuts() const { return shortcuts_; }
ExportSheet* WindowSheets::sheet() const { return sheet_; }

// Null before the window has its content view and after it has closed, so whatever opens a sheet
// checks it first.
QWidget* WindowSheets::host() const { return app_.chrome().contentView(); }

// The guarded pointer makes the callback do nothing if a sheet calls it after this object is gone.
std::function<void()> WindowSheets::toReleaseNotes() {
    return [self = QPointer<WindowSheets>(this)] {
        if (self) self->openReleaseNotes();
    };
}

void WindowSheets::checkForUpdates() {
    UpdateCheck::check(UpdateCheck::url(), UpdateCheck::myVersion(),
                       [self = QPointer<WindowSheets>(this)](UpdateCheck::Result result) {
                           // An answer that arrives after this object is gone is dropped.
                           if (self) self->showUpdate(result);
                       });
}

void WindowSheets::showUpdate(const UpdateCheck::Result& result) {
    if (!host()) return;
    auto* sheet = new UpdateSheet(host(), result, this);
    sheet->onNotes = toReleaseNotes();
    present(updateSheet_, sheet);
}

// During the intro this leaves `whatsNewWaits_` set, and introEnded() calls it a second time.
// Without notes to show, or without a window, no sheet is made.
void WindowSheets::maybeShowWhatsNew() {
    const QString mine = UpdateCheck::myVersion();
    const std::optional<QString> notes = WhatsNewSheet::due(mine, introPlaying());
    // Over the intro the decision waits for its end: the quick logo covers this moment of every
    // launch that plays it, so waiting for a launch without it could wait for ever.
    if (introPlaying()) whatsNewWaits_ = true;
    if (!notes || !host()) return;
    auto* sheet = new WhatsNewSheet(host(), mine, *notes, this);
    sheet->onNotes = toReleaseNotes();
    present(whatsNewSheet_, sheet);
}

void WindowSheets::openReleaseNotes() {
    if (host()) present(notesSheet_, new ReleaseNotesSheet(host(), ReleaseNotesSheet::resource(), this));
}

void WindowSheets::showAbout() {
    if (host()) present(aboutSheet_, new AboutSheet(host(), this));
}

void WindowSheets::menuShortcuts() {
    if (host()) present(shortcuts_, new ShortcutsSheet(host(), this));
}

void WindowSheets::openSettings() {
    if (!host()) return;
    auto* sheet = new SettingsSheet(host(), this);
    const QPointer<WindowSheets> self(this);
    // The callbacks look up the host when they run, not when the sheet is made.
    sheet->onAbout = [self] {
        if (self) self->showAbout();
    };
    sheet->onGlass = [self] {
        if (self) GlassBar::show(self->host());
    };
    present(settings_, sheet);
}

// Made at the first call that finds a window, then kept and used again for replays. Callers must
// allow for null.
WelcomeFlow* WindowSheets::welcome() {
    if (!welcome_ && host()) {
        welcome_ = std::make_unique<WelcomeFlow>(host());
        welcome_->firstName = [] { return NativeApp::firstName(); };
        welcome_->onFinish = [this] { introEnded(); };
    }
    return welcome_.get();
}

void WindowSheets::startIntro(bool force, bool ask) {
    WelcomeFlow* flow = welcome();
    if (!flow) return;
    flow->start(force, ask);
    // Nothing plays unseen beneath it.
    if (introShown()) app_.screen().setCovered(true);
}

// The picker does not count as playing, though welcomeView() returns it when there is no intro
// view.
bool WindowSheets::introPlaying() const { return welcome_ && welcome_->introView(); }

QWidget* WindowSheets::welcomeView() const {
    if (!welcome_) return nullptr;
    if (welcome_->introView()) return welcome_->introView();
    return welcome_->picker();
}

// A second welcome started under the picker would leave the first picker on screen for good.
void WindowSheets::replayIntro() {
    if (!introShown()) startIntro(true, false);
}

// Differs from replayIntro() only in passing true for `ask`.
void WindowSheets::changeVehicle() {
    if (!introShown()) startIntro(true, true);
}

void WindowSheets::introEnded() {
    app_.screen().setCovered(false);
    if (!whatsNewWaits_) return;
    // Cleared before the call, since maybeShowWhatsNew() may set it again; clearing it afterwards
    // would lose that.
    whatsNewWaits_ = false;
    maybeShowWhatsNew();
}

// The configuration comes first: without one, or without a window, playback goes on untouched.
void WindowSheets::openExport() {
    std::optional<ExportSheet::Config> cfg = ExportOpening::config(app_);
    if (!cfg || !host()) return;
    app_.screen().engine()->pause();
    // The button's title is set by hand together with the pause, so that it offers to play again.
    app_.screen().playBtn()->setTitle(QStringLiteral("Play"));
    auto* sheet = new ExportSheet(std::move(*cfg), host(), this);
    // The message goes to the main window's status line, so it does not depend on the sheet still
    // being there.
    sheet->onLateFailure = [self = QPointer<WindowSheets>(this)](const QString& message) {
        if (self) self->app_.chrome().status().show(message);
    };
    present(sheet_, sheet);
    // With either variable at exactly this value the sheet is started by itself after two seconds;
    // an unset variable is an empty optional and matches neither.
    if (Env::get("ZENTREL_SHEET") == QStringLiteral("2") || Env::get("ZENTREL_TEST") == QStringLiteral("cutexport")) {
        Queue::after(2.0, sheet, [sheet] { sheet->autoGo(); });
    }
}
