// The 1/15 s refresh tick: the one place that reads the engine for the window.
#include "app/NativeApp.h"

#include "edit/TimeText.h"
#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "kit/Scrub.h"
#include "kit/Theme.h"
#include "platform/HostClock.h"
#include "player/Balance.h"
#include "player/CamGrid.h"
#include "player/CamView.h"
#include "player/PlaybackEngine.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLocale>
#include <cmath>

namespace {
// Keeps a stretch of text together with its font, so width() measures the same pieces that html()
// draws.
struct Piece {
    QString text;
    QFont font;
    QColor colour;
};

// The time readout: the time, " / " and the length, and in edit mode the kept length.
std::vector<Piece> readout(double t, double total, bool editMode, double kept) {
    // The optional third piece appears only in edit mode, which is why the label's width is
    // measured with the same mode flag.
    std::vector<Piece> pieces{{TimeText::clock(t), Theme::bodyMedium(14), Theme::fg},
                              {QStringLiteral(" / ") + TimeText::clock(total), Theme::body(14), Theme::dim}};
    if (editMode) pieces.push_back({QStringLiteral("  \u00B7  edit ") + TimeText::clock(kept), Theme::body(14), Theme::dim});
    return pieces;
}

QString html(const std::vector<Piece>& pieces) {
    QString out;
    for (const Piece& p : pieces) {
        // The text is escaped before its spaces become non-breaking ones; the other way round, the
        // ampersands of those entities would be escaped too. Without them rich text would collapse
        // the double spaces around the separators.
        out += QStringLiteral("<span style=\"font-family:'%1'; font-size:%2px; font-weight:%3; color:%4\">%5</span>")
                   .arg(p.font.family())
                   .arg(p.font.pixelSize() > 0 ? p.font.pixelSize() : int(std::lround(p.font.pointSizeF())))
                   .arg(p.font.weight())
                   .arg(p.colour.name(), p.text.toHtmlEscaped().replace(u' ', QStringLiteral("&nbsp;")));
    }
    return out;
}

// Sums each piece in its own font without rounding; the caller rounds up once.
double width(const std::vector<Piece>& pieces) {
    double w = 0;
    for (const Piece& p : pieces) w += QFontMetricsF(p.font).horizontalAdvance(p.text);
    return w;
}

// The clock of a clip's start in the locale's own hour, minute and second form.
QString clockText(const QDateTime& start) {
    // Worked out on first use and then kept. The time zone letters are taken out, so "HH:mm:ss
    // tttt" becomes "HH:mm:ss", and a format left empty falls back to a twelve-hour one.
    static const QString format = [] {
        QString f = QLocale().timeFormat(QLocale::LongFormat);
        f.remove(QStringLiteral(" t")).remove(u't');
        f = f.trimmed();
        return f.isEmpty() ? QStringLiteral("h:mm:ss AP") : f;
    }();
    return QLocale().toString(start.toLocalTime().time(), format);
}
}  // namespace

// Without an engine there is nothing to refresh. The loop and cut steps run early because they may
// seek or pause.
void NativeApp::refresh() {
    if (!engine) return;
    PlaybackEngine& e = *engine;
    if (!e.isSkimming()) skimOrigin.reset();
    // While skimming, the scrubber and playhead stay at the time the skim began and the skimmer
    // marks the time being looked at. Otherwise both are the engine's time.
    const double skimTime = skimOrigin.value_or(e.currentTime());
    if (!scrub->dragging()) scrub->setValue(skimTime);
    if (!timeline->dragging()) timeline->setPlayhead(skimTime);
    timeline->setSkimmer(skimOrigin && !timeline->dragging() ? std::optional<double>(e.currentTime()) : std::nullopt);

    if (edit.liveEnd && e.currentTime() >= *edit.liveEnd - 0.05) endLive();

    if (looping && edit.editMode && edit.selRange && !e.isSkimming() && e.isPlaying()) {
        const auto [a, b] = *edit.selRange;
        // The end is held 0.25 s short of the recording's end, so the loop turns before playback
        // finishes. For a selection of 10 to 20 s in a 60 s recording, it seeks to 10 from 19.96
        // on, or when below 9.7. The 0.3 s of slack lets a seek land slightly early without
        // triggering another.
        const double end = std::min(e.totalSec() - 0.25, b);
        const double t = e.currentTime();
        if (t >= end - 0.04 || t < a - 0.3) e.seek(a);
    }

    if (edit.editMode) {
        if (e.isPlaying() && !e.isSkimming()) {
            if (const auto cut = cutAt(e.currentTime())) {
                // Playback jumps to the end of the cut: at 12 s inside a cut from 10 to 15 it goes
                // to 15. If the cut reaches the recording's end, there is nothing left to play, so
                // it pauses and returns to the first kept part, or to 0 when everything is cut.
                double target = cut->second;
                if (target >= e.totalSec() - 0.05) {
                    e.pause();
                    const std::vector<TimeRange> kept = keepRanges();
                    target = kept.empty() ? 0 : kept.front().first;
                }
                e.seek(target);
            }
        }
        // A held camera is left alone. Otherwise an override wins over the camera the timeline
        // gives for this moment.
        if (!edit.held) {
            const Camera camera = edit.viewOverride.value_or(timeline->camAt(e.currentTime()));
            if (camera != e.mainCamera()) {
                e.setMainCamera(camera);
                updateEditChrome();
            }
        }
    }

    // The telemetry band is looked at on every eighth tick, roughly twice a second at 15 ticks a
    // second.
    if (++tick % 8 == 0) refreshBand();

    // The readout, as wide as the one for the recording's end so it never jitters.
    const double kept = edit.editMode ? EditModel::keptLength(timeline->cuts(), e.totalSec()) : 0;
    const int w = int(std::ceil(width(readout(e.totalSec(), e.totalSec(), edit.editMode, kept)))) + 4;
    if (timeLabel->maximumWidth() != w) timeLabel->setFixedWidth(w);
    timeLabel->setText(html(readout(skimTime, e.totalSec(), edit.editMode, kept)));

    if (!e.isSkimming()) playBtn->setTitle(e.isPlaying() ? QStringLiteral("Pause") : QStringLiteral("Play"));

    const EventTimeline& tl = e.timeline();
    const int i = tl.slotIndex(e.currentTime());
    const Slot& slot = tl.slots[size_t(i)];
    // The first slot is the one whose pictures are showing, the second the one under the playhead.
    // They differ during a skim, and the list follows the playhead, so its mark does not jump
    // about.
    const int j = tl.slotIndex(skimTime);
    followClip(j);

    if (grid) {
        for (Camera camera : Cameras::allCases) {
            const size_t c = size_t(Cameras::raw(camera));
            const bool ready = e.player(camera)->itemStatus() == AbstractPlayer::Status::readyToPlay;
            const bool missing = !slot.urls.count(camera);
            if (ready || missing) grid->tileViews[c]->prep->hide();
            // Restyling happens only when the state changes, not on each tick, and the tile and
            // big view are switched together.
            if (grid->tileViews[c]->noFootage() != missing) {
                grid->tileViews[c]->setNoFootage(missing);
                grid->tileViews[c]->restyle();
                grid->bigViews[c]->setNoFootage(missing);
                grid->bigViews[c]->restyle();
            }
        }
    }

    const bool waiting = e.isPlaying() && !e.isSkimming() &&
                         e.player(e.displayedMain())->timeControlStatus() == AbstractPlayer::TimeControl::waiting;
    if (waiting) {
        const double now = HostClock::now();
        // Zero means no wait is being timed. The buffering sign appears only after more than 0.4 s
        // of waiting, so a short stall does not make it flash.
        if (bufSince == 0) bufSince = now;
        else if (now - bufSince > 0.4 && grid) grid->buf->show();
    } else {
        bufSince = 0;
        if (grid) grid->buf->hide();
    }

    if (edit.editMode && !e.isPlaying() && cutAt(e.currentTime())) {
        status->setText(QStringLiteral("Playing a part you cut out. It will not be in your export."));
    } else if (status->text().startsWith(QLatin1String("Playing a part you cut out"))) {
        status->clear();
    } else if (e.isPlaying() && status->text().endsWith(QLatin1String("open Edit video to see or reset it."))) {
        status->clear();
    }

    if (grid) {
        const QString info =
            QStringLiteral("Clip %1 of %2  \u00B7  %3").arg(i + 1).arg(tl.slots.size()).arg(clockText(slot.wallStart));
        // Laying out the wall is needed only when the text has changed.
        if (grid->clipInfo->text() != info) {
            grid->clipInfo->setText(info);
            grid->relayout();
        }
        const bool balanceOn = Balance::on();
        for (Camera camera : Cameras::allCases) {
            const size_t c = size_t(Cameras::raw(camera));
            const auto url = slot.urls.find(camera);
            // With balancing off, or no file for the camera, the curve is empty and is still
            // passed on, which clears an earlier one from the views.
            const bool on = balanceOn && url != slot.urls.end();
            const std::optional<Balance::Curve> curve = on ? Balance::shared().ready(url->second) : std::nullopt;
            if (on && !curve) continue;  // still being measured: the views keep what they have
            grid->bigViews[c]->setBalance(curve);
            grid->tileViews[c]->setBalance(curve);
        }
    }
}

// Gathers the telemetry spans known so far and tells the timeline only about changes. The engine
// must exist; refresh() checks that before calling.
void NativeApp::refreshBand() {
    int count = 0, have = 0;
    std::vector<TimeRange> spans;
    const double skip = EventLoader::skip().seconds();
    for (const Slot& slot : engine->timeline().slots) {
        // Only front files with a length are read (ensureSpans); one that would not open is not waited for.
        const auto url = slot.urls.find(Camera::front);
        if (url == slot.urls.end() || !slot.rawDuration.count(Camera::front)) continue;
        ++count;
        const auto known = tele.spansFor(url->second);
        if (!known) continue;
        ++have;
        // Moves a span from file time to recording time, where the skip point in the file falls on
        // the slot's start. With a skip of 1 s and a slot starting at 60, a span of 5 to 10
        // becomes 64 to 69.
        for (const auto& [a, b] : *known) spans.emplace_back(a + slot.startSec() - skip, b + slot.startSec() - skip);
    }
    if (have != fsdHave) {
        fsdHave = have;
        timeline->setFsd(std::move(spans));
    }
    // A recording with no front file to read is not reported as done.
    const bool done = have == count && count > 0;
    if (timeline->fsdDone() != done) timeline->setFsdDone(done);
    // With 3 of 5 files read the timeline gets 3 and 5; once the two are equal, even at 0, it gets
    // nothing.
    const std::optional<TimelineView::Reading> reading =
        have < count ? std::optional<TimelineView::Reading>({have, count}) : std::nullopt;
    const auto shown = timeline->fsdReading();
    if (bool(shown) != bool(reading) || (shown && (shown->done != reading->done || shown->total != reading->total)))
        timeline->setFsdReading(reading);
}
