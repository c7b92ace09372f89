// The recording on screen: its controls, what they do, and what it answers about itself.
#include "app/RecordingScreen.h"

#include "app/NativeApp.h"
#include "kit/Btn.h"
#include "kit/LineLabel.h"
#include "kit/Scrub.h"
#include "kit/Theme.h"
#include "platform/Defaults.h"
#include "player/CamGrid.h"
#include "player/PlaybackEngine.h"
#include "screens/LoadingView.h"

#include <QTimer>

namespace {
// The button has no parent yet; the caller puts it in made_, which deletes it if no window has
// done so first. An empty tip leaves the button's own default.
Btn* button(const QString& title, Btn::Style style, const QString& tip) {
    auto* b = new Btn(title, style);
    if (!tip.isEmpty()) b->tip = tip;
    return b;
}
}  // namespace

// Each view is registered in made_ as it is created, so made_ has to be constructed before the
// view members. The skim choice is read from the stored defaults and is off when none was saved.
RecordingScreen::RecordingScreen(NativeApp& app)
    : app_(app),
      backBtn_(made_(button(QStringLiteral("-5s"), Btn::Style::normal, QStringLiteral("Back 5 seconds")))),
      playBtn_(made_(button(QStringLiteral("Play"), Btn::Style::primary, QStringLiteral("Play or pause (Space)")))),
      forwardBtn_(made_(button(QStringLiteral("+5s"), Btn::Style::normal, QStringLiteral("Forward 5 seconds")))),
      timeLabel_(made_(new LineLabel(QString(), Theme::bodyMedium(14), Theme::fg))),
      scrub_(made_(new Scrub)),
      skimBtn_(made_(button(QStringLiteral("Skim"), Btn::Style::normal,
                            QStringLiteral("Skim: hover the timeline to preview it without clicking (S). Hold Shift "
                                           "for smooth, free scrubbing.")))),
      momentBtn_(made_(button(QStringLiteral("Jump to Event"), Btn::Style::alert,
                              QStringLiteral("Play from 15 seconds before it")))),
      rateBtn_(made_(button(QStringLiteral("1x"), Btn::Style::normal, QStringLiteral("Playback speed")))),
      jumpBtn_(made_(button(QStringLiteral("Jump to saved moment"), Btn::Style::plain,
                            QStringLiteral("Jump to the saved moment")))),
      timeline_(made_(new TimelineView)),
      skimOn_(Defaults::standard().boolean(QStringLiteral("skim")).value_or(false)) {
    playBtn_->setTransportIcon(true);
    rateBtn_->setChevrons(true);
    timeLabel_->setFixedWidth(150);
    skimBtn_->setIcon(Btn::Icon::skim);
    // Shows the stored choice without going through setSkim, which is for changes.
    skimBtn_->setSelected(skimOn_);
    momentBtn_->hide();
    jumpBtn_->setIcon(Btn::Icon::moment);
    // Runs once all controls exist, since it sets callbacks on them.
    wireControls();
    turnSearch_.onFound = [this] { app_.workspace().turnsFound(); };
}

RecordingScreen::~RecordingScreen() {
    // The wall shows the engine's players: it goes first.
    delete grid_.data();
    // Done here, not left to the members' own destruction, because the callbacks hold a plain
    // pointer to this screen and read its state.
    made_.deleteAll();
}

// The format drops trailing zeros: 1.5 gives "1.5x" and 2 gives "2x".
QString RecordingScreen::rateTitle(float rate) { return QString::asprintf("%g", double(rate)) + u'x'; }

std::optional<QString> RecordingScreen::currentEventID() const {
    const std::optional<EventRecord>& event = currentEvent();
    return event ? std::optional<QString>(event->id) : std::nullopt;
}

// Empty while a recording is still opening, so callers that need a finished one don't act too
// early; shownID answers during that time as well.
std::optional<QString> RecordingScreen::loadedID() const {
    return shown_ && !opening_ ? std::optional<QString>(shown_->id) : std::nullopt;
}

std::optional<QString> RecordingScreen::shownID() const {
    return shown_ ? std::optional<QString>(shown_->id) : std::nullopt;
}

// Uses the engine without a check, so one must exist whenever a recording is shown and no longer
// opening.
int RecordingScreen::loadedCount() const { return loadedID() ? int(engine_->timeline().slots.size()) : 0; }

// The timer's existence is the state: there is no separate flag to keep in step.
bool RecordingScreen::ticking() const { return bool(uiTimer_); }

void RecordingScreen::showError(const QString& text) { app_.chrome().status().show(text, StatusLine::Kind::error); }

CamGrid* RecordingScreen::grid() const { return grid_; }

LoadingView* RecordingScreen::loadingView() const { return loadingView_; }

// Transport actions stay in this class, while selection, cuts and the context menu go to the edit
// part. The callbacks capture this unguarded, which is why the destructor deletes the views first.
void RecordingScreen::wireControls() {
    backBtn_->onClick = [this] { nudge(-5); };
    playBtn_->onClick = [this] { togglePlay(); };
    forwardBtn_->onClick = [this] { nudge(5); };
    rateBtn_->onClick = [this] { pickRate(); };
    skimBtn_->onClick = [this] { setSkim(!skimOn_); };
    momentBtn_->onClick = [this] { jumpToMoment(); };
    // Needs both a known moment and an engine. A moment at 0.4 s gives -0.6, which is raised to 0,
    // and play or pause is left as it was.
    jumpBtn_->onClick = [this] {
        if (trigT_ && engine_) engine_->seek(std::max(0.0, *trigT_ - 1));
    };

    scrub_->onBegin = [this] {
        // Begins a skim only when none is open, so a drag can take over from a hover preview.
        if (engine_ && !engine_->isSkimming()) engine_->beginSkim();
    };
    scrub_->onMove = [this](double t) {
        if (engine_) engine_->skim(t);
    };
    scrub_->onEnd = [this](double t) {
        if (engine_) engine_->endSkim(t);
    };

    timeline_->onPin = [this](int pin) { playPin(pin); };
    timeline_->onTrig = [this] { jumpToMoment(); };
    timeline_->onContext = [this](double t, QPoint point) { app_.edit().timelineMenu(t, point); };
    timeline_->onSelect = [this](std::optional<TimeRange> range) { app_.edit().setSel(range); };
    // The first step of a selection drag opens the skim, and the later ones find it open and just
    // move it.
    timeline_->onSelectDrag = [this](double t) {
        if (!engine_) return;
        if (!engine_->isSkimming()) engine_->beginSkim();
        engine_->skim(t);
    };
    timeline_->onSelectDone = [this](double t) {
        // Clearing the origin before the skim ends makes the drag's last time final, as
        // endHoverSkim then has nowhere to return to.
        skimOrigin_.reset();
        if (engine_ && engine_->isSkimming()) engine_->endSkim(t);
    };
    timeline_->onRestoreCut = [this](int cut) { app_.edit().restoreCut(cut); };
    timeline_->onBegin = [this] {
        // Scrubbing gives up a temporary camera view before the skim begins.
        app_.edit().setViewOverride(std::nullopt);
        if (engine_ && !engine_->isSkimming()) engine_->beginSkim();
    };
    timeline_->onMove = [this](double t) {
        if (engine_) engine_->skim(t);
    };
    timeline_->onEnd = [this](double t) {
        // The same rule as for a finished selection: the released position stays when the pointer
        // leaves the timeline.
        skimOrigin_.reset();
        if (engine_) engine_->endSkim(t);
    };
    // Hover and leave work as a pair: the first may open a preview, and the second closes it, so
    // both must stay wired.
    timeline_->onHover = [this](double t, bool shift) { hoverSkim(t, shift); };
    timeline_->onLeave = [this] { endHoverSkim(); };
}
