/*
 * Walks the running app through a timed schedule and records what it shows: pictures go to the
 * folder in ZENTREL_SNAP, text reports to a folder opened from the user's temp path. start() puts
 * the window out of sight and queues the steps, their times in seconds from that call. Steps hand
 * each other nothing but the app's own state, so a step that opens a sheet must come early enough
 * for the later one that pictures it. ZENTREL_TEST can replace the schedule with a play sweep or
 * mix in the carry-over steps.
 */
#include "app/SnapTour.h"

#include "app/NativeApp.h"
#include "app/PlaySweep.h"
#include "browser/MiniCalendar.h"
#include "edit/TimelineView.h"
#include "exporter/ExportSheet.h"
#include "kit/Btn.h"
#include "kit/PopMenu.h"
#include "kit/Sheet.h"
#include "platform/CheckedFile.h"
#include "platform/Env.h"
#include "platform/Paths.h"
#include "platform/PrivateFolder.h"
#include "platform/Queue.h"
#include "platform/Text.h"
#include "player/PlaybackEngine.h"
#include "screens/AboutSheet.h"
#include "screens/ReleaseNotesSheet.h"
#include "screens/SettingsSheet.h"
#include "screens/ShortcutsSheet.h"
#include "screens/UpdateSheet.h"
#include "screens/WhatsNewSheet.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <algorithm>

namespace {
// The address the tour's "newer" update sheet offers.
constexpr const char* tourDownload = "https://" ZENTREL_SITE_HOST "/download";

// A list of texts as reports write one: ["a", "b"].
QString listText(const QStringList& items) {
    QStringList quoted;
    for (const QString& item : items) quoted << u'"' + item + u'"';
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

// Returns a pointer into the given list, so it holds only until that list is replaced; null when
// no record matches. The member pointer lets one search serve both the id and the time.
const EventRecord* firstWith(const std::vector<EventRecord>& events, QString EventRecord::*field, const QString& value) {
    const auto found = std::find_if(events.begin(), events.end(), [&](const EventRecord& e) { return e.*field == value; });
    return found == events.end() ? nullptr : &*found;
}
}  // namespace

SnapTour::SnapTour(NativeApp& app) : app_(app) {}

SnapTour::~SnapTour() = default;

void SnapTour::after(double seconds, std::function<void()> step) { Queue::after(seconds, this, std::move(step)); }

PrivateFolder* SnapTour::reports() {
    // Opened on first use and then kept. While it is null each call tries again, and the steps
    // that write check for null.
    if (!reports_) reports_ = PrivateFolder::open(Paths::userTemp());
    return reports_.get();
}

void SnapTour::start() {
    // The hiding timer first fires 10 ms from now, so the main window is moved out of view at
    // once.
    if (KeyWindow* window = app_.chrome().window()) window->move(-6000, -6000);
    hider_ = new QTimer(this);
    connect(hider_, &QTimer::timeout, this, [] {
        // Only windows not yet hidden: the window system hears of each once.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // Opacity is used instead of hide() because snapSheet() passes over a sheet that is
            // not shown. The pictures are not affected: grab() renders the widget itself, not the
            // screen.
            if (window->windowOpacity() != 0) window->setWindowOpacity(0);
            window->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    });
    // Keeps running through the tour, as sheets and menus opened by later steps can bring new
    // top-level windows.
    hider_->start(10);
    runSnaps();
}

void SnapTour::runSnaps() {
    // All steps are queued now and none waits for the one before, so a step that finds nothing to
    // do does not hold up the rest.
    for (Step& step : timetable()) after(step.at, std::move(step.run));
}

std::vector<SnapTour::Step> SnapTour::timetable() {
    const std::optional<QString> test = Env::get("ZENTREL_TEST");
    // An unset variable equals neither name, which leaves the plain tour. The sweep replaces the
    // tour altogether, including its last step that quits the app.
    if (test == QStringLiteral("playsweep")) return {{6, QStringLiteral("sweep.txt"), [this] { runPlaySweep(); }}};
    std::vector<Step> steps = tourSteps();
    // These steps fall among the tour's and rely on them. The last is at 29 s, ahead of the quit
    // at 35.5. Both lists have a step at 8 s: the tour's expands the rows, then the other loads a
    // recording.
    if (test == QStringLiteral("carryover")) {
        std::vector<Step> carry = carryOverSteps();
        steps.insert(steps.end(), carry.begin(), carry.end());
        // Steps of the same time keep the order listed: the tour's first.
        std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
    }
    return steps;
}

void SnapTour::snap(QWidget* view, const QString& name) {
    const std::optional<QString> folder = Env::nonEmpty("ZENTREL_SNAP");
    // Without the folder the tour still runs and still opens and closes its sheets; only the
    // pictures are left out.
    if (!folder || !view || view->width() <= 1) return;
    const QPixmap picture = view->grab();
    if (picture.isNull()) return;
    // The PNG is built in memory, so a failed encoding returns before any file is written.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) return;
    CheckedFile::write(*folder + u'/' + name + QStringLiteral(".png"), png);
}

void SnapTour::snapSheet(Sheet* sheet, const QString& name) {
    if (!sheet || !sheet->shown()) return;
    snap(sheet->panel(), name);
    // Closed even when no picture could be saved, so this sheet is gone before the next one is
    // opened.
    sheet->close();
}

void SnapTour::snapMenu(const std::function<void()>& open, const QString& name) {
    open();
    // Gives the menu 0.4 s to come up: the speed menu opened at 10 s is pictured at 10.4, well
    // before edit mode starts at 12. The menu is looked up at that moment because open() returns
    // nothing; if none is up, no picture is made.
    after(0.4, [name] {
        if (PopMenu* menu = PopMenu::current()) {
            snap(menu->snapshotView(), name);
            menu->close();
        }
    });
}

void SnapTour::runPlaySweep() {
    sweep_ = std::make_unique<PlaySweep>(app_, reports());
    sweep_->start();
}

std::optional<QString> SnapTour::pickLine() const {
    const std::shared_ptr<PlaybackEngine>& engine = app_.screen().engine();
    if (!engine) return std::nullopt;
    const TimelineView& timeline = *app_.screen().timeline();
    QStringList switches;
    for (const TimelineView::Switch& s : timeline.switches())
        switches << Text::real(s.t) + u':' + QString::number(Cameras::raw(s.cam));
    const double now = engine->currentTime();
    // cam is the timeline's camera for this moment and main is the engine's, so the line shows
    // whether a camera pick reached both. One arg() call fills all four places in a single pass,
    // so inserted text is not searched for markers again.
    return QStringLiteral("%1 now=%2 cam=%3 main=%4")
        .arg(listText(switches), Text::real(now), QString::number(Cameras::raw(timeline.camAt(now))),
             QString::number(Cameras::raw(engine->mainCamera())));
}

std::vector<SnapTour::Step> SnapTour::tourSteps() {
    // The steps run long after this function has returned. Capturing these references binds to the
    // app's objects themselves, not to the local names.
    NativeApp& a = app_;
    WindowSheets& sheets = a.sheets();
    auto window = [&a] { return a.chrome().contentView(); };
    return {
        {3, "16-whatsnew",
         [&sheets] {
             // No step opens this sheet: it is pictured only if the app has put it up by 3 s. It
             // is closed before the release notes open, and those are pictured a second later.
             snapSheet(sheets.whatsNewSheet(), QStringLiteral("16-whatsnew"));
             sheets.openReleaseNotes();
         }},
        {4, "17-releasenotes", [&sheets] { snapSheet(sheets.notesSheet(), QStringLiteral("17-releasenotes")); }},
        {8, {},
         [&a] {
             RecordingsPanel& panel = a.panel();
             QSet<QString> ids;
             for (const EventRecord& e : panel.allEvents()) ids.insert(e.id);
             QSet<QString> clips;
             // A clip key is the recording's id, a bar and a number: id "abc" gives "abc|1". One
             // such clip, in the first recording listed, is enough to show camera rows.
             if (!panel.allEvents().empty() && !panel.allEvents().front().id.isEmpty())
                 clips.insert(panel.allEvents().front().id + QStringLiteral("|1"));
             panel.expand(ids, clips);
             panel.rebuildList(a.screen().currentEventID());
         }},
        {9, "01-watch", [window] { snap(window(), QStringLiteral("01-watch")); }},
        {9.3, {},
         [&a] {
             MiniCalendar* calendar = a.panel().calendar();
             const std::map<QString, int>& days = calendar->days();
             // The map is ordered by key, so rbegin() is the last day in key order. With no days
             // the selection is empty.
             calendar->select(days.empty() ? std::vector<QString>{} : std::vector<QString>{days.rbegin()->first});
         }},
        {9.9, "18-calendar-click", [window] { snap(window(), QStringLiteral("18-calendar-click")); }},
        {10, "02-speed-menu", [this, &a] { snapMenu([&a] { a.screen().pickRate(); }, QStringLiteral("02-speed-menu")); }},
        {12, {}, [&a] { a.edit().setEdit(true); }},
        {13, "03-edit", [window] { snap(window(), QStringLiteral("03-edit")); }},
        {14, "04-camera-menu", [this, &a] { snapMenu([&a] { a.pickMainCamera(); }, QStringLiteral("04-camera-menu")); }},
        {15, {},
         [&a] {
             const std::shared_ptr<PlaybackEngine>& engine = a.screen().engine();
             // Needs the edit mode switched on at 12 s; without it the camera press is skipped.
             if (!engine || !a.edit().editMode()) return;
             // A 12 s recording is sought to 7 and a 60 s one to 20, so the camera change has some
             // footage after it.
             engine->seek(std::min(20.0, engine->totalSec() - 5));
             a.edit().pressCamera(Camera::back);
         }},
        {15.5, {},
         [&a] {
             EditSession& edit = a.edit();
             // removeSel() and keepSel() take no range and act on the selection, so each needs its
             // own setSel() just before it.
             edit.setSel(TimeRange{60, 120});
             edit.removeSel();
             edit.setSel(TimeRange{200, 300});
             edit.keepSel();
         }},
        {16.2, "pick-test.txt",
         [this] {
             // Read 1.2 s after the camera press at 15 s, to give the seek time to land. Without
             // an engine there is no line and no file is written.
             if (const std::optional<QString> line = pickLine(); line && reports()) reports()->write(QStringLiteral("pick-test.txt"), line->toUtf8());
         }},
        {17, "05-edit-kept", [window] { snap(window(), QStringLiteral("05-edit-kept")); }},
        {18, {}, [&a] { a.openExport(); }},
        {19.5, "06-export", [&sheets] { snapSheet(sheets.sheet(), QStringLiteral("06-export")); }},
        {20.5, {}, [&sheets] { sheets.openSettings(); }},
        {21.5, "07-settings", [&sheets] { snapSheet(sheets.settings(), QStringLiteral("07-settings")); }},
        {22.5, {}, [&sheets] { sheets.menuShortcuts(); }},
        {23.5, "08-shortcuts", [&sheets] { snapSheet(sheets.shortcuts(), QStringLiteral("08-shortcuts")); }},
        {26.5, "10-clip-menu", [this, &a] { snapMenu([&a] { a.panel().clipMenu(4); }, QStringLiteral("10-clip-menu")); }},
        {28, {}, [&sheets] { sheets.showAbout(); }},
        {29, "11-about", [&sheets] { snapSheet(sheets.aboutSheet(), QStringLiteral("11-about")); }},
        {33, {},
         [&sheets] {
             // The result is filled in by hand, so the picture does not depend on an update check
             // or its answer.
             UpdateCheck::Result newer;
             newer.kind = UpdateCheck::Result::Kind::newer;
             newer.version = QStringLiteral("1.0.2");
             newer.download = QUrl(QString::fromLatin1(tourDownload));
             newer.notes = QStringLiteral("Shorter first screen and a calmer intro.");
             sheets.showUpdate(newer);
         }},
        {34, "14-update-available", [&sheets] { snapSheet(sheets.updateSheet(), QStringLiteral("14-update-available")); }},
        {34.5, {},
         [&sheets] {
             UpdateCheck::Result current;
             current.kind = UpdateCheck::Result::Kind::current;
             sheets.showUpdate(current);
         }},
        {35.5, "15-update-current",
         [&sheets] {
             snapSheet(sheets.updateSheet(), QStringLiteral("15-update-current"));
             // Ends the app after the last picture; steps queued for a later time would not run.
             QApplication::quit();
         }},
    };
}

std::vector<SnapTour::Step> SnapTour::carryOverSteps() {
    NativeApp& a = app_;
    return {
        {8, {},
         [&a] {
             // When the folder has no recording with this id, nothing is loaded and the one on
             // screen stays.
             if (const EventRecord* e = firstWith(a.panel().allEvents(), &EventRecord::id, QStringLiteral("e48ef2e2b58e"))) a.load(*e);
         }},
        {16, {},
         [&a] {
             // Comes half a second after the tour's cuts at 15.5 s, so this recording is loaded
             // over one that has just been edited.
             if (const EventRecord* e = firstWith(a.panel().allEvents(), &EventRecord::time, QStringLiteral("16:29:42"))) a.load(*e);
         }},
        {26, "carry.txt",
         [this, &a] {
             // Counted before playback is toggled, ten seconds after the load, to tell whether
             // cuts of the earlier recording came along. The status text is read after the toggle.
             const size_t cuts = a.screen().timeline()->cuts().size();
             a.togglePlay();
             if (PrivateFolder* folder = reports())
                 folder->write(QStringLiteral("carry.txt"),
                               QStringLiteral("cuts=%1 status=%2").arg(cuts).arg(a.chrome().status().text()).toUtf8());
         }},
        {29, "carry.txt",
         [this, &a] {
             const std::shared_ptr<PlaybackEngine>& engine = a.screen().engine();
             PrivateFolder* folder = reports();
             if (!engine || !folder) return;
             const QByteArray line = QStringLiteral(" playing=%1 time=%2")
                                         .arg(engine->isPlaying() ? QStringLiteral("true") : QStringLiteral("false"),
                                              Text::real(engine->currentTime()))
                                         .toUtf8();
             // Added three seconds after the toggle to the text written at 26 s. The leading space
             // joins both parts into one line, ending for example in "playing=true" and the time
             // reached.
             folder->append(QStringLiteral("carry.txt"), line);
         }},
    };
}
