// The edit of the recording on screen: its controls, the tick's rules of playing it, the
// selection, cuts and history over the timeline that holds the edit.
#include "app/EditSession.h"

#include "app/NativeApp.h"
#include "edit/KeptBar.h"
#include "kit/Btn.h"
#include "kit/Label.h"
#include "kit/Theme.h"
#include "platform/Queue.h"
#include "player/PlaybackEngine.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {
// The button has no parent here; the caller has to see to its ownership.
Btn* button(const QString& title, Btn::Style style, const QString& tip, std::optional<Btn::Icon> icon = std::nullopt) {
    auto* b = new Btn(title, style);
    b->tip = tip;
    if (icon) b->setIcon(*icon);
    return b;
}

// Without a recording there is no total at all, which is different from a total of 0.
std::optional<double> totalOf(const std::shared_ptr<PlaybackEngine>& engine) {
    return engine ? std::optional<double>(engine->totalSec()) : std::nullopt;
}
}  // namespace

// Members are built in the order the header declares them: made_ comes before the views registered
// with it, and editControls_ after the label and button it lists. The app's screen must already
// exist, because its skim button is taken here.
EditSession::EditSession(NativeApp& app)
    : app_(app),
      undoBtn_(made_(button(QStringLiteral("Undo"), Btn::Style::normal, QStringLiteral("Undo (Ctrl+Z)")))),
      redoBtn_(made_(button(QStringLiteral("Redo"), Btn::Style::normal, QStringLiteral("Redo (Ctrl+Shift+Z)")))),
      editBtn_(made_(button(QStringLiteral("Edit video"), Btn::Style::normal,
                            QStringLiteral("Cut and combine camera angles into a new video")))),
      mainCameraLabel_(made_(Label::make(QStringLiteral("Main camera"), Theme::body(13), Theme::dim))),
      camBtn_(made_(button(QStringLiteral("Front"), Btn::Style::normal,
                           QStringLiteral("The camera your edit stays on. Hold another camera (or its number key) to "
                                          "cut it in.")))),
      resetBtn_(
          made_(button(QStringLiteral("Reset edit"), Btn::Style::plain,
                       QStringLiteral("Remove every cut and camera change and start over (Undo brings it back)")))),
      snapBtn_(made_(button(QStringLiteral("Snap"), Btn::Style::normal,
                            QStringLiteral("Snap (G). Hold Shift to move freely."), Btn::Icon::snap))),
      loopBtn_(made_(button(QStringLiteral("Loop"), Btn::Style::normal, QStringLiteral("Loop the selection (L)"),
                            Btn::Icon::loop))),
      removeBtn_(made_(button(QStringLiteral("Remove (X)"), Btn::Style::normal,
                              QStringLiteral("Remove the selection (X)"), Btn::Icon::remove))),
      keepBtn_(made_(button(QStringLiteral("Keep just this"), Btn::Style::primary,
                            QStringLiteral("Cut everything except the selection, then press Export")))),
      clearBtn_(made_(button(QStringLiteral("Clear"), Btn::Style::plain, QStringLiteral("Clear the selection (Esc)"),
                             Btn::Icon::clear))),
      incBar_(made_(new QWidget)),
      keptBar_(made_(new KeptBar)),
      keptResetBtn_(new Btn(QStringLiteral("Reset edit"), Btn::Style::normal)),
      editControls_{mainCameraLabel_, camBtn_, app.screen().skimBtn()} {
    camBtn_->setChevrons(true);
    snapBtn_->setSelected(Snap::on());
    // This button is not registered with made_ like the others; it is handed to the kept-piece bar
    // instead.
    keptBar_->setTrailingView(keptResetBtn_);
    auto* incLayout = new QHBoxLayout(incBar_);
    incLayout->setContentsMargins(0, 0, 0, 0);
    // Hidden until a recording is shown, edit mode, a selection or an edit to reset.
    for (QWidget* view : std::vector<QWidget*>{undoBtn_, redoBtn_, editBtn_, resetBtn_, snapBtn_, loopBtn_,
                                               removeBtn_, keepBtn_, clearBtn_, incBar_, keptBar_})
        view->hide();
    for (QWidget* view : editControls_) view->hide();
    wireControls();
}

EditSession::~EditSession() { made_.deleteAll(); }

void EditSession::wireControls() {
    editBtn_->onClick = [this] { setEdit(!edit_.editMode); };
    undoBtn_->onClick = [this] { undo(); };
    redoBtn_->onClick = [this] { redo(); };
    camBtn_->onClick = [this] { pickMainCamera(); };
    resetBtn_->onClick = [this] { resetEdit(); };
    snapBtn_->onClick = [this] { setSnap(!Snap::on()); };
    loopBtn_->onClick = [this] { setLoop(!looping_); };
    removeBtn_->onClick = [this] { removeSel(); };
    keepBtn_->onClick = [this] { keepSel(); };
    clearBtn_->onClick = [this] { setSel(std::nullopt); };
    keptResetBtn_->onClick = [this] { resetEdit(); };
    keptBar_->onWhole = [this] { zoomWhole(); };
    keptBar_->onKept = [this] { zoomKept(); };
}

void EditSession::setOverTimeline(bool inside) {
    overTimeline_ = inside;
    showSnap();
}

// Only stored here; the next tick in applyPlaybackRules() moves the engine to it. commitPick() and
// setMainCamera() clear it again.
void EditSession::setViewOverride(std::optional<Camera> camera) { edit_.viewOverride = camera; }

// The timeline is emptied before loadEdit(), which leaves it untouched when nothing was saved.
// Without that step the previous recording's cuts would stay on the new one. Clearing the
// selection also switches the loop off.
void EditSession::beginRecording() {
    TimelineView& timeline = *app_.screen().timeline();
    editBtn_->show();
    edit_.reset();
    timeline.setEditState(EditState{});
    loadEdit();
    setSel(std::nullopt);
    edit_.liveEnd.reset();
    updateEditChrome();
    renderInc();
    if (!timeline.cuts().empty()) {
        // The zoom is queued instead of done in the middle of the switch of recordings, and the
        // session may be gone when it runs, hence the guarded pointer.
        Queue::main([self = QPointer<EditSession>(this)] {
            if (!self) return;
            self->fitToEdit();
            self->updateKeptBar();
        });
    }
}

// Needs a recording: the engine is used without a check, so the tick may only call this while one
// is open.
void EditSession::applyPlaybackRules() {
    PlaybackEngine& e = *app_.screen().engine();
    // Ends up to 0.05 s early, since ticks rarely land exactly on the end: a live cut ending at
    // 100 stops from 99.95.
    if (edit_.liveEnd && e.currentTime() >= *edit_.liveEnd - 0.05) endLive();

    if (looping_ && edit_.editMode && edit_.selRange && !e.isSkimming() && e.isPlaying()) {
        const auto [a, b] = *edit_.selRange;
        // The loop turns back at least 0.25 s before the recording ends, so playback doesn't run
        // into its end first. With 600 s and a selection from 590 to 600 the end becomes 599.75,
        // and the seek back to 590 comes from 599.71. A playhead up to 0.3 s before the start is
        // left to run in.
        const double end = std::min(e.totalSec() - 0.25, b);
        const double t = e.currentTime();
        if (t >= end - 0.04 || t < a - 0.3) e.seek(a);
    }

    if (!edit_.editMode) return;
    // Removed pieces are skipped only during playback, so a paused or skimming playhead can still
    // show what was cut.
    if (e.isPlaying() && !e.isSkimming()) {
        if (const auto cut = cutAt(e.currentTime())) {
            double target = cut->second;
            // A cut that reaches the end has nothing after it to play. With 600 s and a cut from
            // 500 to 600 the target 600 is past 599.95, so playback pauses and returns to the
            // first kept piece, or to 0 when nothing is kept.
            if (target >= e.totalSec() - 0.05) {
                e.pause();
                const std::vector<TimeRange> kept = keepRanges();
                target = kept.empty() ? 0 : kept.front().first;
            }
            e.seek(target);
        }
    }
    // During a hold the engine shows the cut-in, which the edit doesn't contain yet, so following
    // the edit here would undo it. Otherwise the override wins over the edit's camera at the
    // playhead.
    if (!edit_.held) {
        const Camera camera = edit_.viewOverride.value_or(app_.screen().timeline()->camAt(e.currentTime()));
        if (camera != e.mainCamera()) {
            e.setMainCamera(camera);
            updateEditChrome();
        }
    }
}

// The one place that changes the selection, so the model, the timeline and the tools stay in step.
// If nothing of the range lies on the recording it becomes none, which clears the selection.
void EditSession::setSel(std::optional<TimeRange> range) {
    // A selection made in code may reach past the recording; the edit only takes what is on it.
    if (range && app_.screen().engine()) range = EditModel::within(*range, app_.screen().engine()->totalSec());
    edit_.selRange = range;
    app_.screen().timeline()->setSel(range);
    // A loop can't outlive its selection.
    if (!range) {
        looping_ = false;
        loopBtn_->setSelected(false);
    }
    for (Btn* b : {loopBtn_, removeBtn_, keepBtn_, clearBtn_}) b->setVisible(edit_.editMode && range);
    app_.screen().jumpBtn()->setVisible(!range && app_.screen().trigT());
    showSnap();
    app_.chrome().updateTlRow();
}

void EditSession::removeSel() {
    const auto& engine = app_.screen().engine();
    if (!edit_.selRange || !engine) return;
    TimelineView& timeline = *app_.screen().timeline();
    // History takes the timeline's state as it stands, so it has to be pushed before the cuts
    // change.
    pushHistory();
    std::vector<TimeRange> cuts = timeline.cuts();
    cuts.push_back(*edit_.selRange);
    timeline.setCuts(EditModel::mergeCuts(std::move(cuts)));
    setSel(std::nullopt);
    saveEdit();
    updateEditChrome();
}

void EditSession::keepSel() {
    if (edit_.selRange) keepOnly(*edit_.selRange);
}

// The range is taken by value because keepSel() passes the selection itself, which setSel() clears
// further down. A range off the recording returns before history is pushed, so it leaves no empty
// undo step.
void EditSession::keepOnly(TimeRange wanted) {
    const auto& engine = app_.screen().engine();
    if (!engine) return;
    const std::optional<TimeRange> kept = EditModel::within(wanted, engine->totalSec());
    if (!kept) return;
    const TimeRange range = *kept;
    pushHistory();
    app_.screen().timeline()->setCuts(EditModel::cutsAround(range, engine->totalSec()));
    setSel(std::nullopt);
    saveEdit();
    fitToEdit();
    updateEditChrome();
    // The playhead may now stand in a removed piece, so it moves to the start of what was kept.
    engine->seek(range.first);
}

// `cut` is an index into the timeline's current cuts, so it is valid only until they change. One
// out of range is ignored before history is touched.
void EditSession::restoreCut(int cut) {
    TimelineView& timeline = *app_.screen().timeline();
    std::vector<TimeRange> cuts = timeline.cuts();
    if (cut < 0 || cut >= int(cuts.size())) return;
    pushHistory();
    cuts.erase(cuts.begin() + cut);
    timeline.setCuts(std::move(cuts));
    saveEdit();
    updateEditChrome();
}

// The old state goes into the history before the timeline is emptied, so Undo can bring the edit
// back.
void EditSession::resetEdit() {
    TimelineView& timeline = *app_.screen().timeline();
    pushHistory();
    timeline.setEditState(EditState{});
    setSel(std::nullopt);
    fullView();
    saveEdit();
    updateEditChrome();
}

// The model gets the current state along with the request and answers with the state to show, or
// none.
void EditSession::undo() { putBack(edit_.undo(app_.screen().timeline()->editState())); }

void EditSession::redo() { putBack(edit_.redo(app_.screen().timeline()->editState())); }

// Saves the restored state too, so the stored edit matches the screen. It doesn't push history, or
// an undo would itself become a new step.
void EditSession::putBack(const std::optional<EditState>& state) {
    if (!state) return;
    app_.screen().timeline()->setEditState(*state);
    saveEdit();
    updateEditChrome();
}

void EditSession::menuUndo() {
    if (edit_.editMode) undo();
}

void EditSession::menuRedo() {
    if (edit_.editMode) redo();
}

void EditSession::pushHistory() {
    edit_.pushHistory(app_.screen().timeline()->editState());
    updateEditChrome();
}

void EditSession::saveEdit() { edit_.saveEdit(app_.screen().shownID(), app_.screen().timeline()->editState()); }

void EditSession::loadEdit() {
    TimelineView& timeline = *app_.screen().timeline();
    // With no saved state the timeline keeps what it has, which is why beginRecording() empties it
    // first.
    if (const auto state = edit_.loadEdit(app_.screen().shownID(), timeline.editState())) timeline.setEditState(*state);
}

std::optional<TimeRange> EditSession::cutAt(double t) const {
    return EditModel::cutAt(app_.screen().timeline()->cuts(), t);
}

std::vector<TimeRange> EditSession::keepRanges() const {
    return EditModel::keepRanges(app_.screen().timeline()->cuts(), totalOf(app_.screen().engine()));
}

std::vector<Core::Piece> EditSession::pieces(const std::vector<TimeRange>& ranges, std::optional<Camera> camera) const {
    const auto& engine = app_.screen().engine();
    if (!engine) return {};
    // Two timelines meet here: the engine's, which belongs to the recording, and the view's, which
    // holds the edit's switches.
    return EditModel::pieces(engine->timeline(), app_.screen().timeline()->switches(), ranges, camera);
}

