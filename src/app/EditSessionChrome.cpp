// Edit mode and its chrome: entering and leaving it, the buttons and the camera title that follow
// the edit, the kept-piece bar and the zoom to the kept pieces, and the timeline's menu.
#include "app/EditSession.h"

#include "app/NativeApp.h"
#include "edit/KeptBar.h"
#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "kit/Paint.h"
#include "kit/PopMenu.h"
#include "kit/Theme.h"
#include "kit/TimeText.h"
#include "platform/Desktop.h"
#include "player/CamGrid.h"
#include "player/PlaybackEngine.h"

#include <QLabel>

namespace {
const QColor kAmber = Theme::rgb(0xD9A93A);
}  // namespace

// The flag is stored first because updateEditChrome() and renderInc(), called further down, read
// edit_.editMode rather than the argument.
void EditSession::setEdit(bool on) {
    RecordingScreen& screen = app_.screen();
    WindowChrome& chrome = app_.chrome();
    const auto& engine = screen.engine();
    edit_.editMode = on;
    if (CamGrid* grid = screen.grid()) {
        // The four-up choice is only read here, so it applies again on leaving edit mode; while
        // editing, the quad is off and not offered.
        grid->setQuad(!on && screen.fourUp());
        grid->setFourOffered(!on);
        grid->relayout();
    }
    // trigT() is tested for presence, not value, so a moment at 0 s still brings the button back.
    screen.momentBtn()->setVisible(!on && screen.trigT());
    editBtn_->setTitle(on ? QStringLiteral("Back to watching") : QStringLiteral("Edit video"));
    app_.sheets().exportBtn()->setTitle(on ? QStringLiteral("Export") : QStringLiteral("Save video"));
    chrome.tlBox()->setVisible(on);
    // Set here too, because updateKeptBar() returns before its own setTlHeight() when there is no
    // engine.
    chrome.setTlHeight(on ? tlBoxHeight() : 0);
    for (QWidget* view : editControls_) view->setVisible(on);
    showSnap();
    // Leaving drops the held state and any cut-in and puts both engine and grid back on the front
    // camera. Entering instead gives the engine the camera that the timeline has at the playhead.
    if (!on) {
        edit_.held.reset();
        if (engine) {
            engine->releaseCutIn();
            engine->setMainCamera(Camera::front);
        }
        if (CamGrid* grid = screen.grid()) grid->setMainCamera(Camera::front);
    } else if (engine) {
        engine->setMainCamera(screen.timeline()->camAt(engine->currentTime()));
    }
    // The undo, redo and reset buttons follow the mode there.
    updateEditChrome();
    renderInc();
}

void EditSession::updateEditChrome() {
    const TimelineView& timeline = *app_.screen().timeline();
    const auto& engine = app_.screen().engine();
    const bool on = edit_.editMode;
    redoBtn_->setVisible(on && !edit_.redoStack().empty());
    undoBtn_->setVisible(on && !edit_.history().empty());
    // One switch alone does not count as an edit, so Reset needs a second switch or at least one
    // cut.
    resetBtn_->setVisible(on && (timeline.switches().size() > 1 || !timeline.cuts().empty()));
    // While editing, the title follows edit_.mainBase, not the engine's camera. Outside edit mode
    // it follows the engine, or reads front when there is none.
    const Camera shown = on ? edit_.mainBase : engine ? engine->mainCamera() : Camera::front;
    camBtn_->setTitle(Cameras::label(shown));
    updateKeptBar();
}

// Brings the kept bar, the box height and the amber tint in line with the cuts and the zoom. Call
// it after changing any of these. It needs the engine for the total length, so without one nothing
// is updated.
void EditSession::updateKeptBar() {
    const auto& engine = app_.screen().engine();
    if (!engine) return;
    TimelineView& timeline = *app_.screen().timeline();
    WindowChrome& chrome = app_.chrome();
    const bool on = edit_.editMode;
    const bool hasCuts = !timeline.cuts().empty();
    keptBar_->setVisible(hasCuts && on);
    chrome.setKeptH(hasCuts && on ? KeptBar::height : 0);
    chrome.setTlHeight(on ? tlBoxHeight() : 0);
    keptBar_->whole = TimeText::clock(engine->totalSec());
    keptBar_->kept = TimeText::clock(EditModel::keptLength(timeline.cuts(), engine->totalSec()));
    keptBar_->setZoomed(hasCuts && timeline.zoomedView());
    CutBox* box = chrome.tlBox();
    // Amber marks a timeline that shows only part of the recording, so it takes cuts, a zoomed
    // view and edit mode together; losing any one restores the plain panel.
    if (hasCuts && timeline.zoomedView() && on) {
        box->setEdge(kAmber);
        box->setTopBar(kAmber);
        box->setFill(Paint::blend(Theme::panel, 0.07, kAmber));
    } else {
        box->setEdge(std::nullopt);
        box->setTopBar(std::nullopt);
        box->setFill(Theme::panel);
    }
    // A zoom must not outlive the last cut. The bar set above already reads as unzoomed, since its
    // state also requires cuts.
    if (!hasCuts) fullView();
}

// The box grows with its contents: 214 bare, 256 once there are cuts, plus 46 for incidents and 36
// for motion. With all of them it is 256 + 46 + 36 = 338.
double EditSession::tlBoxHeight() const {
    const TimelineView& timeline = *app_.screen().timeline();
    return (timeline.cuts().empty() ? 214 : 256) + (app_.motion().model().incs().empty() ? 0 : 46) +
           (timeline.hasMotion() ? 36 : 0);
}

// Zooms to the span from the first kept piece to the last, with 2 s of margin clamped to the
// recording. Pieces 10-20 and 40-55 in a 56 s recording give a view of 8 to 56. It relies on
// keepRanges() being in time order, and leaves the view alone when nothing is kept.
void EditSession::fitToEdit() {
    const auto& engine = app_.screen().engine();
    const std::vector<TimeRange> kept = keepRanges();
    if (kept.empty() || !engine) return;
    TimelineView& timeline = *app_.screen().timeline();
    timeline.setViewA(std::max(kept.front().first - 2, 0.0));
    timeline.setViewB(std::min(kept.back().second + 2, engine->totalSec()));
}

void EditSession::zoomWhole() {
    fullView();
    updateKeptBar();
}

void EditSession::fullView() {
    TimelineView& timeline = *app_.screen().timeline();
    // Both ends at 0 stand for the whole recording, so no total length, and hence no engine, is
    // needed.
    timeline.setViewA(0);
    timeline.setViewB(0);
}

void EditSession::zoomKept() {
    fitToEdit();
    updateKeptBar();
}

void EditSession::timelineMenu(double t, QPoint screen) {
    std::vector<PopItem> items = timelineItems(t);
    if (!items.empty()) PopMenu::show(std::move(items), nullptr, screen, 0);
}

std::vector<PopItem> EditSession::timelineItems(double t) {
    const std::shared_ptr<PlaybackEngine>& engine = app_.screen().engine();
    if (!engine) return {};
    const TimelineView& timeline = *app_.screen().timeline();
    // Each entry acts while this part lives, and those that play or select only on the
    // recording the menu was opened on.
    const QPointer<EditSession> self(this);
    const std::weak_ptr<PlaybackEngine> opened = engine;
    auto entry = [self](const QString& title, std::function<void(EditSession&)> run) {
        return PopItem{title, false, false, false, [self, run = std::move(run)] {
                           if (self) run(*self);
                       }};
    };
    // Hands back the engine only if it is still the one on screen. The weak pointer does not keep
    // a closed recording alive while the menu is open, and the locked copy holds the engine for
    // the length of the action.
    auto onOpened = [opened](EditSession& s) {
        const auto e = opened.lock();
        return e && e == s.app_.screen().engine() ? e : nullptr;
    };

    std::vector<PopItem> items;
    items.push_back(entry(QStringLiteral("Play from here"), [onOpened, t](EditSession& s) {
        if (!onOpened(s)) return;
        // The selection and the view override are cleared before playback starts.
        s.setSel(std::nullopt);
        s.edit_.viewOverride.reset();
        s.app_.screen().playFrom(t);
    }));
    items.push_back(PopItem::sep());
    if (!edit_.selRange) {
        items.push_back(entry(QStringLiteral("Select 5 seconds from here"), [onOpened, t](EditSession& s) {
            // Near the end the selection is shortened: from 58 s in a 60 s recording it runs 58 to
            // 60.
            if (const auto e = onOpened(s)) s.setSel(TimeRange{t, std::min(t + 5, e->totalSec())});
        }));
    } else {
        items.push_back(entry(QStringLiteral("Remove the selection"), [](EditSession& s) { s.removeSel(); }));
        items.push_back(entry(QStringLiteral("Clear the selection"), [](EditSession& s) { s.setSel(std::nullopt); }));
    }
    if (const std::optional<TimeRange> cut = cutAt(t)) {
        const std::vector<TimeRange>& cuts = timeline.cuts();
        // cutAt() yields a range while restoreCut() takes a position, so the cut is looked up by
        // value in the list.
        const int index = int(std::find(cuts.begin(), cuts.end(), *cut) - cuts.begin());
        items.push_back(
            entry(QStringLiteral("Restore this cut-out part"), [index](EditSession& s) { s.restoreCut(index); }));
    }
    items.push_back(PopItem::sep());
    if (timeline.zoomedView())
        items.push_back(entry(QStringLiteral("Show whole recording"), [](EditSession& s) { s.zoomWhole(); }));
    if (timeline.switches().size() > 1 || !timeline.cuts().empty())
        items.push_back(entry(QStringLiteral("Reset the edit"), [](EditSession& s) { s.resetEdit(); }));
    // The file manager shows the clip selected; the clip itself is never opened.
    const std::optional<QString> clip = EditModel::clipFileAt(engine->timeline(), t, edit_.mainBase);
    // The path is copied while the menu is built, so the click needs no engine. The entry is
    // listed even when no clip was found at t, and then does nothing.
    items.push_back(entry(QStringLiteral("Show this minute's clip in Folder"), [clip](EditSession&) {
        if (clip) Desktop::reveal({*clip});
    }));
    return items;
}
