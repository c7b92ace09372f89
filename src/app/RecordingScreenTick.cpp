// The refresh tick's steps that read the engine: the one place the window reads it.
#include "app/RecordingScreen.h"

#include "app/NativeApp.h"
#include "edit/EditModel.h"
#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "kit/LineLabel.h"
#include "kit/Scrub.h"
#include "kit/Theme.h"
#include "kit/TimeText.h"
#include "platform/Defaults.h"
#include "platform/Geocoder.h"
#include "platform/HostClock.h"
#include "platform/TimeOfDay.h"
#include "player/Balance.h"
#include "player/CamGrid.h"
#include "player/CamView.h"
#include "player/ChevronView.h"
#include "player/HudView.h"
#include "player/PathView.h"
#include "player/PlaybackEngine.h"

#include <QStringList>
#include <cmath>

namespace {
// The time readout: the time, " / " and the length, and in edit mode the kept length.
std::vector<LineLabel::Run> readout(double t, double total, bool editMode, double kept) {
    // showTime uses this both to measure the widest text and to build the shown one, so fonts and
    // the edit part count in the width.
    std::vector<LineLabel::Run> runs{{TimeText::clock(t), Theme::bodyMedium(14), Theme::fg},
                                     {QStringLiteral(" / ") + TimeText::clock(total), Theme::body(14), Theme::dim}};
    if (editMode)
        runs.push_back({QStringLiteral("  \u00B7  edit ") + TimeText::clock(kept), Theme::body(14), Theme::dim});
    return runs;
}

// The status line while cameras can no longer read their files (a drive pulled while playing).
QString footageGoneNote(const std::vector<Camera>& gone) {
    QStringList names;
    for (Camera camera : gone) names << Cameras::label(camera);
    // With every camera gone the list of names gives way to "every camera"; otherwise the labels
    // are joined by commas.
    return QStringLiteral("The footage of %1 can no longer be read: its drive or files are gone.")
        .arg(gone.size() == Cameras::allCases.size() ? QStringLiteral("every camera") : names.join(QStringLiteral(", ")));
}
}  // namespace

void RecordingScreen::endFinishedSkim() {
    // This has to run before showPlayhead: an origin left over from an ended skim would pin the
    // playhead, the scrub bar and the readout to it.
    if (!engine_->isSkimming()) skimOrigin_.reset();
}

void RecordingScreen::showPlayhead() {
    const double now = engine_->currentTime();
    // During a hover skim the playhead stays where the skim began and the skimmer follows the
    // engine: with an origin of 12 s and the engine at 40 s, the playhead is at 12 and the skimmer
    // at 40.
    const double skimTime = skimOrigin_.value_or(now);
    // While the user drags a control its position is theirs; writing the engine's time would pull
    // it back on the next tick.
    if (!scrub_->dragging()) scrub_->setValue(skimTime);
    if (!timeline_->dragging()) timeline_->setPlayhead(skimTime);
    timeline_->setSkimmer(skimOrigin_ && !timeline_->dragging() ? std::optional<double>(now) : std::nullopt);
}

void RecordingScreen::countTick() {
    // Eight ticks of 67 ms make a band update about every half second, which spares the walk over
    // all slots on the others.
    if (++tick_ % 8 == 0) refreshBand();
}

void RecordingScreen::refreshBand() {
    int count = 0, have = 0;
    std::vector<TimeRange> spans;
    const double skip = EventLoader::skip().seconds();
    for (const Slot& slot : engine_->timeline().slots) {
        // Only front files with a length are read (ensureSpans); one that would not open is not waited for.
        const auto url = slot.urls.find(Camera::front);
        if (url == slot.urls.end() || !slot.rawDuration.count(Camera::front)) continue;
        ++count;
        const auto known = tele_.spansFor(url->second);
        if (!known) continue;
        ++have;
        // Spans are in file time and the band in timeline time. Were the skip 1 s, a span from 5
        // to 9 s in the file of a slot starting at 60 s would lie at 64 to 68 s. showCard makes
        // the opposite conversion.
        for (const auto& [a, b] : *known) spans.emplace_back(a + slot.startSec() - skip, b + slot.startSec() - skip);
    }
    // The spans are collected on each pass, but the timeline gets them only when the number of
    // known files has moved.
    if (have != fsdHave_) {
        fsdHave_ = have;
        timeline_->setFsd(std::move(spans));
    }
    // With no front file to read, count is 0: the band is not called done, and no progress is
    // shown either, since 0 < 0 is false.
    const bool done = have == count && count > 0;
    if (timeline_->fsdDone() != done) timeline_->setFsdDone(done);
    // With three of five files known this is {3, 5}; once all five are known it is empty and the
    // progress goes.
    const std::optional<TimelineView::Reading> reading =
        have < count ? std::optional<TimelineView::Reading>({have, count}) : std::nullopt;
    const auto shown = timeline_->fsdReading();
    if (bool(shown) != bool(reading) || (shown && (shown->done != reading->done || shown->total != reading->total)))
        timeline_->setFsdReading(reading);
}

void RecordingScreen::showTime() {
    // The readout, as wide as the one for the recording's end so it never jitters.
    const double total = engine_->totalSec();
    const bool editMode = app_.edit().editMode();
    // Outside edit mode the kept length is never printed, so the cuts are not added up.
    const double kept = editMode ? EditModel::keptLength(timeline_->cuts(), total) : 0;
    const int w = int(std::ceil(LineLabel::widthOf(readout(total, total, editMode, kept)))) + 4;
    // setFixedWidth also sets the maximum width, so comparing that tells whether the width is
    // already in place and avoids needless layout on each tick.
    if (timeLabel_->maximumWidth() != w) timeLabel_->setFixedWidth(w);
    timeLabel_->setRuns(readout(skimOrigin_.value_or(engine_->currentTime()), total, editMode, kept));
}

void RecordingScreen::showPlayButton() {
    // A skim leaves the title as it was before it began.
    if (!engine_->isSkimming())
        playBtn_->setTitle(engine_->isPlaying() ? QStringLiteral("Pause") : QStringLiteral("Play"));
}

int RecordingScreen::skimSlot() const {
    // Callers get the clip the playhead rests in, not the one a hover skim is previewing.
    return engine_->timeline().slotIndex(skimOrigin_.value_or(engine_->currentTime()));
}

void RecordingScreen::markCameras() {
    if (!grid_) return;
    const PlaybackEngine& e = *engine_;
    // This goes by the engine's own time, not the skim's origin, because the views show the
    // skimmed picture, which may lie in another clip. Like the other steps that look up a slot, it
    // needs a timeline with at least one.
    const Slot& slot = e.timeline().slots[size_t(e.timeline().slotIndex(e.currentTime()))];
    for (Camera camera : Cameras::allCases) {
        const size_t c = size_t(Cameras::raw(camera));
        const bool ready = e.player(camera)->itemStatus() == AbstractPlayer::Status::readyToPlay;
        const bool missing = !slot.urls.count(camera);
        // A camera without a file in this slot has nothing to get ready, so its preparing notice
        // goes as well.
        if (ready || missing) grid_->tileViews[c]->prep->hide();
        // The tile and the big view always get the flag together here, so the tile's value speaks
        // for both, and neither is restyled while nothing changes.
        if (grid_->tileViews[c]->noFootage() != missing) {
            grid_->tileViews[c]->setNoFootage(missing);
            grid_->tileViews[c]->restyle();
            grid_->bigViews[c]->setNoFootage(missing);
            grid_->bigViews[c]->restyle();
        }
    }
}

// The path and the chevrons are drawn for the front camera's picture only.
void RecordingScreen::showOverlays() {
    if (!grid_) return;
    const bool onFront = engine_->displayedMain() == Camera::front;
    grid_->chevrons->setOnFront(onFront);
    grid_->fsdPath->setOnFront(onFront);
    grid_->chevrons->refresh();
    grid_->fsdPath->refresh();
}

void RecordingScreen::showBuffering() {
    const PlaybackEngine& e = *engine_;
    const bool waiting = e.isPlaying() && !e.isSkimming() &&
                         e.player(e.displayedMain())->timeControlStatus() == AbstractPlayer::TimeControl::waiting;
    if (waiting) {
        const double now = HostClock::now();
        // The first waiting tick only notes the time. A wait that begins at 100.0 s shows the
        // notice on the first tick after 100.4, so short stalls do not flash it; pausing or
        // skimming resets the clock.
        if (bufSince_ == 0)
            bufSince_ = now;
        else if (now - bufSince_ > 0.4 && grid_)
            grid_->buf->show();
    } else {
        bufSince_ = 0;
        if (grid_) grid_->buf->hide();
    }
}

void RecordingScreen::showStatusNotes() {
    const PlaybackEngine& e = *engine_;
    StatusLine& status = app_.chrome().status();
    // Lost footage goes first and returns, so the notes below cannot overwrite the error on the
    // same tick.
    if (const std::vector<Camera> gone = e.footageGone(); !gone.empty()) {
        showError(footageGoneNote(gone));
        return;
    }
    if (app_.edit().editMode() && !e.isPlaying() && app_.edit().cutAt(e.currentTime()))
        status.show(QStringLiteral("Playing a part you cut out. It will not be in your export."), StatusLine::Kind::cutNote);
    else
        status.passNotes(e.isPlaying());
}

void RecordingScreen::showClipInfo() {
    if (!grid_) return;
    const EventTimeline& tl = engine_->timeline();
    const int i = tl.slotIndex(engine_->currentTime());
    // The number counts from one, so slot 0 of 10 reads "Clip 1 of 10". The time is the clip's
    // start and not the playhead's, so the text changes from clip to clip and the wall is not laid
    // out on every tick.
    const QString info = QStringLiteral("Clip %1 of %2  \u00B7  %3")
                             .arg(i + 1)
                             .arg(tl.slots.size())
                             .arg(TimeOfDay::text(tl.slots[size_t(i)].wallStart.toLocalTime().time()));
    if (grid_->clipInfo->text() != info) {
        grid_->clipInfo->setText(info);
        grid_->relayout();
    }
}

void RecordingScreen::showBalance() {
    if (!grid_) return;
    const EventTimeline& tl = engine_->timeline();
    const Slot& slot = tl.slots[size_t(tl.slotIndex(engine_->currentTime()))];
    const bool balanceOn = Balance::on();
    for (Camera camera : Cameras::allCases) {
        const size_t c = size_t(Cameras::raw(camera));
        const auto url = slot.urls.find(camera);
        // With balancing off, or without a file in this slot, the curve stays empty and is still
        // passed on, which takes away the one set for an earlier clip or setting.
        const bool on = balanceOn && url != slot.urls.end();
        const std::optional<Balance::Curve> curve = on ? Balance::shared().ready(url->second) : std::nullopt;
        if (on && !curve) continue;  // still being measured: the views keep what they have
        grid_->bigViews[c]->setBalance(curve);
        grid_->tileViews[c]->setBalance(curve);
    }
}

bool RecordingScreen::locationOn() {
    return Defaults::standard().string(QStringLiteral("loc")) != QStringLiteral("off");
}

std::optional<Telemetry::Sample> RecordingScreen::showCard() {
    const PlaybackEngine& e = *engine_;
    const double now = e.currentTime();
    const Slot& slot = e.timeline().slots[size_t(e.timeline().slotIndex(now))];
    const auto front = slot.urls.find(Camera::front);
    const auto length = slot.rawDuration.find(Camera::front);
    // Without a front file to read, the card keeps what it shows.
    if (front == slot.urls.end() || length == slot.rawDuration.end()) return std::nullopt;
    const QString& url = front->second;
    // Asked for before the sample is read. Until the background reading ends the sample is empty
    // and hasNoData has to tell "not read yet" from "holds none".
    tele_.ensure(url);
    const std::optional<Telemetry::Sample> sample =
        tele_.sample(url, now - slot.startSec() + EventLoader::skip().seconds(), length->second.seconds());
    // The sample is still answered without a wall, since the caller passes it on to the place
    // lookup.
    if (!grid_) return sample;
    HudView& hud = *grid_->hud;
    // The blink phase comes from the playhead through ChevronView, so the card keeps no timer of
    // its own.
    hud.setBlinkOn(ChevronView::flashing(now));
    hud.setSample(sample);

    // The wall is laid out again only when the card changed what it is.
    bool changed = false;
    if (!sample && tele_.hasNoData(url)) {
        const QString reason =
            shown_ && shown_->kind == QLatin1String("Sentry") ? QStringLiteral("Parked") : QStringLiteral("No driving data");
        const QString place = locationOn() ? triggerPlace() : QString();
        // Compared before the setters below run; after them the card would equal the new values
        // and no change would be seen.
        changed = hud.card().noData != reason || hud.card().place != place || hud.isHidden();
        hud.setNoData(reason);
        hud.setPlace(place);
        hud.show();
    } else {
        hud.setNoData(std::nullopt);
        hud.setVisible(bool(sample));
    }
    // Switching place names off while one is shown clears it on the next tick.
    if (!locationOn() && !hud.card().place.isEmpty()) {
        hud.setPlace(QString());
        changed = true;
    }
    // Drawn again only when what it shows changed, at most 15 times a second.
    hud.redraw();
    if (changed) grid_->relayout();
    return sample;
}

QString RecordingScreen::triggerPlace() const {
    QStringList parts;
    if (shown_ && shown_->trigger)
        for (const QString& part : {shown_->trigger->street, shown_->trigger->city})
            if (!part.isEmpty()) parts << part;
    // The separator goes only between parts, so a missing street leaves no leading comma; with no
    // trigger or two empty parts the result is empty.
    return parts.join(QStringLiteral(", "));
}

// One lookup at a time. A shown place is looked up again once the playhead is 20 s from where
// the last lookup started, either way: after a seek back, a place from minutes later is wrong.
// Without a geocoder that answers (the default), every lookup would give "", so none starts.
void RecordingScreen::lookUpPlace(const std::optional<Telemetry::Sample>& sample) {
    // A sample at exactly 0, 0 is taken as having no position. Returning here leaves lastPlaceT_
    // alone, so a later tick can still start the lookup.
    if (!locationOn() || !sample || (sample->lat == 0 && sample->lon == 0) || placeBusy_ || !Geocoder::answers())
        return;
    const double now = engine_->currentTime();
    const bool placeMissing = grid_ && grid_->hud->card().place.isEmpty();
    // With a place shown and the last lookup started at 100 s, the playhead at 115 s starts none,
    // while 121 s or 79 s does. With no place on the card the distance does not matter.
    if (std::abs(now - lastPlaceT_) < 20 && !placeMissing) return;
    // Both are set before the call, so even an answer that came at once would find the flag set
    // and clear it.
    placeBusy_ = true;
    lastPlaceT_ = now;
    Geocoder::place(sample->lat, sample->lon, [self = QPointer<RecordingScreen>(this), token = loadToken_](const QString& text) {
        if (!self) return;
        // Cleared before the answer is judged: a stale answer that returned with the flag still
        // set would block all later lookups.
        self->placeBusy_ = false;
        // The token drops a place asked for before another open began, and the setting is read
        // again because it may have been switched off during the lookup.
        if (token != self->loadToken_ || !locationOn() || text.isEmpty() || !self->grid_) return;
        self->grid_->hud->setPlace(text);
        self->grid_->hud->redraw();
        self->grid_->relayout();
    });
}
