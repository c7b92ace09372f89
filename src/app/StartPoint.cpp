/*
 * Turns wall-clock instants into timeline seconds, picks where playback begins around a trigger
 * and words the result. Seconds as onTimeline() gives them are what fromTrigger() and infoText()
 * take as trigT. triggerLabel() undoes the last join of infoText(), so both must use the same
 * separator. No state is kept between calls.
 */
#include "app/StartPoint.h"

#include "kit/TimeText.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {
const QString separator = QStringLiteral(" \u00B7 ");
}  // namespace

std::optional<double> StartPoint::onTimeline(const EventTimeline& timeline, double ms) {
    if (!std::isfinite(ms)) return std::nullopt;
    for (const Slot& slot : timeline.slots) {
        const double into = (ms - double(slot.wallStart.toMSecsSinceEpoch())) / 1000;
        // The extra second still catches an instant just past a slot's end: 60.4 s into a 60 s
        // slot gives startSec() + 60.4. Where two slots match, the earlier in the list wins.
        if (into >= 0 && into < slot.lengthSec() + 1) return slot.startSec() + into;
    }
    return std::nullopt;
}

std::optional<int> StartPoint::slotStartingAt(const EventTimeline& timeline, double ms) {
    if (!std::isfinite(ms)) return std::nullopt;
    const qint64 start = qint64(std::llround(ms));
    for (size_t i = 0; i < timeline.slots.size(); ++i)
        if (timeline.slots[i].wallStart.toMSecsSinceEpoch() == start) return int(i);
    return std::nullopt;
}

StartPoint::Start StartPoint::fromTrigger(double trigT, double total) {
    const double start = std::max(trigT - lead, 0.0);
    // With trigT 95 and total 100, start is 87 but target 80, so leadKept is false. The outer max
    // keeps a total under tailRoom from giving a negative target.
    const double target = std::max(std::min(total - tailRoom, start), 0.0);
    return {target, target == start};
}

QString StartPoint::sentence(const Start& start) {
    // The 8 is spelled out here and must change together with lead.
    return start.leadKept ? QStringLiteral(". Starting 8 seconds before it.")
                          : QStringLiteral(". The footage ends right after it, so this starts near the end.");
}

QString StartPoint::infoText(const EventRecord& event, const QString& reason, std::optional<double> trigT) {
    if (!event.trigger || !std::isfinite(event.trigger->ts)) return QString();
    QStringList parts;
    const QString kind = event.kind.isEmpty() ? QStringLiteral("Saved") : event.kind;
    parts << kind + QStringLiteral(": ") + reason;
    if (!event.trigger->street.isEmpty()) {
        QString place = event.trigger->street;
        if (!event.trigger->city.isEmpty()) place += QStringLiteral(", ") + event.trigger->city;
        parts << place;
    }
    if (trigT) parts << TimeText::clock(*trigT);
    return parts.join(separator);
}

QString StartPoint::triggerLabel(const QString& info) {
    const qsizetype cut = info.lastIndexOf(separator);
    return cut < 0 ? info : info.left(cut);
}
