/*
 * Shows a month of recording counts as a painted grid and turns clicks into a set of selected
 * "yyyy-MM-dd" keys. New counts enter through setDays, which derives the per-day totals used by
 * layout, painting and selection. Painting also records the hit rectangles and the day cells, and
 * the mouse handlers test against those, so input follows what was last drawn. Selection changes
 * by the user or by select and clearSelection end in onChange; folding or showing another month
 * ends in onResize, because the wanted height may differ. Day keys are compared as strings
 * throughout, which works since zero-padded dates sort in calendar order.
 */
#include "browser/MiniCalendar.h"

#include "browser/ViewTip.h"
#include "kit/Paint.h"
#include "kit/PopMenu.h"
#include "kit/Theme.h"
#include "platform/Defaults.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <algorithm>

namespace {
const QString calCollapsedKey = QStringLiteral("calCollapsed");
const QColor fsdMark = Theme::rgb(0xE9B949, 1);
// Fixes the order of both the bars in a tile and the words in the hover text. A kind not listed
// here still counts in a day's total but gets neither a bar nor a word, so a new kind has to be
// added here too.
const QStringList kindOrder{QStringLiteral("Recent"), QStringLiteral("Clips"), QStringLiteral("Saved"),
                            QStringLiteral("Sentry")};
// Sunday comes first, matching the `% 7` in lead(); the two must change together or the letters
// stand over the wrong columns.
const QStringList weekdayLetters{"S", "M", "T", "W", "T", "F", "S"};

// The rectangle with its top-left and bottom-right corners cut at 45 degrees (y downward).
QPainterPath cutTopLeftBottomRight(const QRectF& r, qreal c) {
    QPainterPath path;
    path.moveTo(r.left() + c, r.top());
    path.lineTo(r.right(), r.top());
    path.lineTo(r.right(), r.bottom() - c);
    path.lineTo(r.right() - c, r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + c);
    path.closeSubpath();
    return path;
}

// Draws an open line through the points; the first one only sets the start. The chevrons and
// arrows of the header are made with it.
void stroke(QPainter& p, std::initializer_list<QPointF> points, qreal width) {
    QPainterPath path;
    bool first = true;
    for (const QPointF& point : points) {
        if (first) path.moveTo(point);
        else path.lineTo(point);
        first = false;
    }
    p.strokePath(path, QPen(Theme::dim, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// Multiplies the alpha the colour already has instead of replacing it: a colour at 0.5 asked for
// 0.4 ends at 0.2.
QColor withAlpha(QColor colour, qreal alpha) {
    colour.setAlphaF(float(colour.alphaF() * alpha));
    return colour;
}

// "2 saved, 1 sentry": the kinds of a day in the bars' order.
QString mixText(const std::map<QString, int>& counts) {
    QStringList parts;
    for (const QString& kind : kindOrder) {
        const auto it = counts.find(kind);
        if (it != counts.end()) parts << QString::number(it->second) + u' ' + kind.toLower();
    }
    return parts.join(QStringLiteral(", "));
}
}  // namespace

MiniCalendar::MiniCalendar(QWidget* parent)
    : QWidget(parent),
      month_(monthStart(QDate::currentDate())),
      collapsed_(Defaults::standard().boolean(calCollapsedKey).value_or(false)) {
    // Without tracking, Qt sends move events only while a button is held, and neither the hover
    // highlight nor the tips would follow the pointer.
    setMouseTracking(true);
}

// The mouse handlers hand `this` to ViewTip, so it is told here that the widget is going away.
MiniCalendar::~MiniCalendar() { ViewTip::forget(this); }

QColor MiniCalendar::color(const QString& kind) {
    if (kind == u"Sentry") return Theme::rec;
    if (kind == u"Saved") return Theme::fg;
    return Theme::accent;
}

QString MiniCalendar::key(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

// Text that is no real date, such as "2024-02-30", gives nullopt, so callers can keep an
// unreadable key as plain text or leave the month alone.
std::optional<QDate> MiniCalendar::parseKey(const QString& key) {
    const QDate date = QDate::fromString(key, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) return std::nullopt;
    return date;
}

// An invalid date has no first day and comes back unchanged. Code that uses the month therefore
// still checks isValid(), as heightFor and paintEvent do.
QDate MiniCalendar::monthStart(const QDate& date) {
    const QDate first(date.year(), date.month(), 1);
    return first.isValid() ? first : date;
}

int MiniCalendar::lead(const QDate& month, const std::map<QString, int>& days) {
    const int first = month.dayOfWeek() % 7;  // Sunday first
    // Looks at the farther week first, so that recordings two weeks back also bring in the week
    // between. For a month starting on a Friday `first` is 5: days 13 to 19 before day 1 form the
    // farther row and give 19, days 6 to 12 the nearer one and give 12. The 5 days that share the
    // row of day 1 need no search, as they are shown anyway.
    for (int g = 2; g >= 1; --g) {
        for (int back = 7 * (g - 1) + first + 1; back <= 7 * (g - 1) + first + 7; ++back) {
            const auto it = days.find(key(month.addDays(-back)));
            if (it != days.end() && it->second > 0) return first + 7 * g;
        }
    }
    return first;
}

qreal MiniCalendar::heightFor(const QDate& month, const std::map<QString, int>& days, bool collapsed) {
    if (days.empty()) return 0;
    if (collapsed) return 32;
    const int n = month.isValid() ? month.daysInMonth() : 30;
    // Adding 6 rounds the division up to whole weeks. 31 days with a lead of 5 make 42 / 7 = 6
    // rows, so the height is 6 * 26 + 28 + 16 + 8 = 208. The lead and the fallback of 30 days must
    // match those in paintEvent, or the grid and the height disagree.
    const int rows = (n + lead(month, days) + 6) / 7;
    return rows * rowH + headH + dowH + 8;
}

qreal MiniCalendar::wantedHeight() const { return heightFor(month_, days_, collapsed_); }

// Cells count from 0 at the top left, seven to a row. In a width of 300 a column is (300 - 20) / 7
// = 40 wide, so cell 8 lies in column 1 of row 1, at x 50 and y 70.
QRectF MiniCalendar::cellRect(int i, qreal width) {
    const qreal colW = (width - 2 * side) / 7;
    return QRectF(side + (i % 7) * colW, headH + dowH + (i / 7) * rowH, colW, rowH);
}

void MiniCalendar::setDays(const DayCounts& counts) {
    kinds_ = counts;
    days_.clear();
    for (const auto& [day, perKind] : counts) {
        int total = 0;
        for (const auto& [kind, n] : perKind) total += n;
        days_[day] = total;
    }
    // The map is sorted by key, so its last entry is the latest day.
    const std::optional<QString> newest = days_.empty() ? std::nullopt : std::optional(days_.rbegin()->first);
    // Jumping only when the newest day differs from the last one seen lets a refresh with the same
    // newest day leave the month the user has paged to.
    if (newest && newest != lastNewest_) {
        if (const auto date = parseKey(*newest)) month_ = monthStart(*date);
    }
    lastNewest_ = newest;
    // erase() returns the iterator after the removed element, so the loop advances by either route
    // and never steps from an erased one.
    for (auto it = selected_.begin(); it != selected_.end();) it = days_.count(*it) ? std::next(it) : selected_.erase(it);
    // A range needs a starting day, and with nothing selected there is none to extend from.
    if (selected_.empty()) anchor_.reset();
    setVisible(!days_.empty());
    update();
}

void MiniCalendar::setFsdDays(QSet<QString> days) {
    fsdDays_ = std::move(days);
    update();
}

void MiniCalendar::select(const std::vector<QString>& keys) {
    selected_.clear();
    for (const QString& k : keys)
        if (days_.count(k)) selected_.insert(k);
    anchor_ = keys.empty() ? std::nullopt : std::optional(keys.front());
    update();
    if (onChange) onChange();
}

void MiniCalendar::clearSelection() {
    selected_.clear();
    anchor_.reset();
    update();
    if (onChange) onChange();
}

// A key that does not parse is shown as it stands, and a day without counts reads as 0 recordings.
QString MiniCalendar::dayText(const QString& k) const {
    const auto date = parseKey(k);
    const auto it = days_.find(k);
    const int n = it == days_.end() ? 0 : it->second;
    const auto mix = kinds_.find(k);
    QString text = (date ? QLocale().toString(*date, QStringLiteral("ddd, MMM d")) : k) + QStringLiteral(": ") +
                   QString::number(n) + QStringLiteral(" recording") + (n == 1 ? QString() : QStringLiteral("s")) +
                   QStringLiteral(" (") + (mix == kinds_.end() ? QString() : mixText(mix->second)) + u')';
    if (fsdDays_.contains(k)) text += QStringLiteral(", FSD used");
    return text;
}

void MiniCalendar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal W = width();
    p.fillPath(cutTopLeftBottomRight(QRectF(rect()), 10), Theme::bg);

    const QString title = QLocale().toString(month_, QStringLiteral("MMMM yyyy"));
    const QFont titleFont = Theme::head(13);
    const QSizeF ts = Paint::textSize(title, titleFont);
    Paint::text(p, QPointF(26, (headH - ts.height()) / 2), title, titleFont, Theme::fg);
    const qreal tw = ts.width();
    // These areas are saved for the mouse handlers. The fold area ends at x 24, where the title
    // area begins; the latter runs to tw + 46 and so takes in the small chevron drawn around tw +
    // 34.
    foldRect_ = QRectF(0, 0, 24, headH);
    titleRect_ = QRectF(24, 0, tw + 22, headH);
    if (collapsed_) stroke(p, {{12, 10}, {17, 14}, {12, 18}}, 1.5);
    else stroke(p, {{10, 12}, {14, 17}, {18, 12}}, 1.5);
    const qreal x0 = tw + 34;
    stroke(p, {{x0 - 3, 12.5}, {x0, 15.5}, {x0 + 3, 12.5}}, 1.2);

    nextRect_ = QRectF(W - 34, 0, 24, headH);
    prevRect_ = QRectF(W - 62, 0, 24, headH);
    {
        const QPointF m = prevRect_.center();
        stroke(p, {m + QPointF(2, -4), m + QPointF(-2, 0), m + QPointF(2, 4)}, 1.5);
        const QPointF n = nextRect_.center();
        stroke(p, {n + QPointF(-2, -4), n + QPointF(2, 0), n + QPointF(-2, 4)}, 1.5);
    }

    // Emptied on each paint, so that a label that is no longer drawn cannot be clicked;
    // mousePressEvent checks for the empty rectangle.
    clearRect_ = QRectF();
    if (!selected_.empty()) {
        const QString label = QStringLiteral("Show all");
        const QFont font = Theme::bodyMedium(11);
        const QSizeF s = Paint::textSize(label, font);
        const qreal x = prevRect_.left() - s.width() - 8;
        // The label is left out when it would start at or before tw + 50, close to the title area
        // that ends at tw + 46. In a narrow calendar the selection then stays without this button.
        if (x > tw + 50) {
            Paint::text(p, QPointF(x, (headH - s.height()) / 2), label, font, Theme::accent);
            clearRect_ = QRectF(x - 6, 0, s.width() + 12, headH);
        }
    }

    // Cleared before the early return, so a folded calendar keeps no day cells that could still be
    // clicked or hovered.
    cells_.clear();
    if (collapsed_) return;

    const qreal colW = (W - 2 * side) / 7;
    const QFont dowFont = Theme::body(10);
    for (int c = 0; c < 7; ++c) {
        const QSizeF s = Paint::textSize(weekdayLetters[c], dowFont);
        Paint::text(p, QPointF(side + c * colW + (colW - s.width()) / 2, headH + (dowH - s.height()) / 2),
                    weekdayLetters[c], dowFont, Theme::dim);
    }

    const int L = lead();
    const int n = month_.isValid() ? month_.daysInMonth() : 30;
    const QString today = key(QDate::currentDate());
    // `d` is the day number within the month shown; values below 1 are days of the month before.
    // With L = 5 the loop starts at d = -4, which is cell 0 and the date five days before day 1,
    // and day 1 lands in cell 5.
    for (int d = 1 - L; d <= n; ++d) {
        const int i = L + d - 1;
        const QRectF cell = cellRect(i, W);
        const QDate date = month_.addDays(d - 1);
        const QString k = key(date);
        const auto count = days_.find(k);
        const bool has = count != days_.end() && count->second > 0;
        // Days without recordings are stored too: hovering needs them, and mousePressEvent checks
        // the count before it selects.
        cells_.emplace_back(cell, k);
        const QRectF inner = cell.adjusted(2, 1.5, -2, -1.5);
        const bool sel = selected_.count(k) > 0;
        const bool hov = hoverDay_ == k;
        // Once something is selected, the other days with recordings step back, except the one
        // under the pointer.
        const bool faded = has && !selected_.empty() && !sel && !hov;
        if (has) {
            // The reduced opacity must cover the tile, mark and bars only. restore() ends it
            // before the number is drawn, which is faded through its own colour.
            p.save();
            if (faded) p.setOpacity(0.4);
            p.fillPath(cutTopLeftBottomRight(inner, 5),
                       sel ? withAlpha(Theme::accent, 0.3) : hov ? QColor(Theme::line) : QColor(Theme::raise));
            if (sel)
                p.strokePath(cutTopLeftBottomRight(inner.adjusted(0.5, 0.5, -0.5, -0.5), 4.5), QPen(Theme::accent, 1));
            // The triangle fills the top right corner, one of the two that the tile shape leaves
            // square.
            if (fsdDays_.contains(k)) {
                QPainterPath mark;
                mark.moveTo(inner.right() - 8, inner.top());
                mark.lineTo(inner.right(), inner.top());
                mark.lineTo(inner.right(), inner.top() + 8);
                mark.closeSubpath();
                p.fillPath(mark, fsdMark);
            }
            const auto perKind = kinds_.find(k);
            if (perKind != kinds_.end()) {
                int total = 0;
                for (const auto& [kind, c] : perKind->second) total += c;
                qreal x = inner.left() + 5;
                const qreal avail = inner.width() - 10;
                for (const QString& kind : kindOrder) {
                    const auto c = perKind->second.find(kind);
                    if (c == perKind->second.end() || c->second <= 0) continue;
                    // Each kind gets its share of the width: 2 saved and 1 sentry in 30 units take
                    // 20 and 10, painted 19 and 9 wide to leave a gap. Painting at least 2 units
                    // keeps a rare kind visible, while `x` still moves on by the true share.
                    const qreal w = c->second * avail / std::max(total, 1);
                    p.fillRect(QRectF(x, inner.bottom() - 5, std::max(w - 1, 2.0), 2.5), color(kind));
                    x += w;
                }
            }
            p.restore();
        }
        QColor number;
        // Today is tested first, so it keeps the accent colour with or without recordings.
        if (k == today) number = Theme::accent;
        else if (has) number = d < 1 ? Theme::dim : Theme::fg;
        else number = withAlpha(Theme::dim, d < 1 ? 0.25 : 0.45);
        if (faded) number = withAlpha(number, 0.45);
        const QFont font = has ? Theme::head(11) : Theme::body(11);
        const QString text = QString::number(date.day());
        const QSizeF s = Paint::textSize(text, font);
        Paint::text(p, QPointF(cell.center().x() - s.width() / 2, inner.top() + 3), text, font, number);
    }
}

// month_ is a first of the month, so adding months cannot run into a shorter month's end. If the
// result is not a valid date, the month stays as it was.
void MiniCalendar::stepMonth(int months) {
    const QDate next = month_.addMonths(months);
    if (next.isValid()) month_ = next;
    update();
    if (onResize) onResize();
}

void MiniCalendar::mousePressEvent(QMouseEvent* event) {
    // Ignoring the other buttons lets the event travel on to the parent widget.
    if (event->button() != Qt::LeftButton) return event->ignore();
    const QPointF p = event->position();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (prevRect_.contains(p) || nextRect_.contains(p)) {
        const int step = mods & Qt::AltModifier ? 12 : 1;
        stepMonth(prevRect_.contains(p) ? -step : step);
        return;
    }
    if (foldRect_.contains(p)) {
        collapsed_ = !collapsed_;
        Defaults::standard().set(calCollapsedKey, collapsed_);
        update();
        if (onResize) onResize();
        return;
    }
    if (titleRect_.contains(p)) return showMonthMenu();
    if (!clearRect_.isEmpty() && clearRect_.contains(p)) return clearSelection();
    // The areas of the header have been tried by now. Cells do not depend on the month here, since
    // each carries its own key, including the days before day 1.
    for (const auto& [rect, k] : cells_) {
        if (!rect.contains(p)) continue;
        const auto it = days_.find(k);
        if (it != days_.end() && it->second > 0) clickDay(k, mods);
        return;
    }
}

void MiniCalendar::clickDay(const QString& k, Qt::KeyboardModifiers mods) {
    // The anchor stays put, so repeated Shift clicks stretch or shrink the range from the same
    // day. With the anchor at 2024-03-05, a click on 2024-03-01 selects from the 1st to the 5th,
    // taking only days found in days_. Without an anchor the click falls through to the cases
    // below.
    if (mods & Qt::ShiftModifier && anchor_) {
        const QString lo = std::min(k, *anchor_), hi = std::max(k, *anchor_);
        selected_.clear();
        for (const auto& [day, count] : days_)
            if (lo <= day && day <= hi) selected_.insert(day);
    } else if (mods & Qt::ControlModifier) {
        // erase() returns how many it removed, so 0 means the day was not selected and is added.
        // The anchor moves to this day in both cases.
        if (!selected_.erase(k)) selected_.insert(k);
        anchor_ = k;
    } else if (selected_.size() == 1 && selected_.count(k)) {
        selected_.clear();
        anchor_.reset();
    } else {
        selected_ = {k};
        anchor_ = k;
    }
    update();
    if (onChange) onChange();
}

void MiniCalendar::showMonthMenu() {
    std::vector<PopItem> items = monthMenuItems();
    if (!items.empty()) PopMenu::show(std::move(items), this, std::nullopt, 0);
}

std::vector<PopItem> MiniCalendar::monthMenuItems() {
    std::map<QString, int> perMonth;
    // Adds one per day, not per recording: the first seven characters of the key, "2024-03", name
    // the month.
    for (const auto& [day, count] : days_) ++perMonth[day.left(7)];
    const QString current = key(month_).left(7);
    std::vector<PopItem> items;
    std::optional<QString> year;
    // The actions run later, when the user picks an entry. The guarded pointer turns null if the
    // calendar has been destroyed by then.
    const QPointer<MiniCalendar> self(this);
    for (auto it = perMonth.rbegin(); it != perMonth.rend(); ++it) {
        // Qt fills in day 1 for a format without a day, so the action can store this date directly
        // and month_ remains a first of the month.
        const QDate date = QDate::fromString(it->first, QStringLiteral("yyyy-MM"));
        if (!date.isValid()) continue;
        const QString y = it->first.left(4);
        if (year && *year != y) items.push_back(PopItem::sep());
        year = y;
        const int n = it->second;
        PopItem item;
        item.title = QLocale().toString(date, QStringLiteral("MMMM yyyy")) + QStringLiteral("  \u00B7  ") +
                     QString::number(n) + QStringLiteral(" day") + (n == 1 ? QString() : QStringLiteral("s"));
        item.checked = it->first == current;
        item.action = [self, date] {
            if (!self) return;
            self->month_ = date;
            self->update();
            if (self->onResize) self->onResize();
        };
        items.push_back(std::move(item));
    }
    return items;
}

void MiniCalendar::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    if (prevRect_.contains(p)) ViewTip::set(this, QStringLiteral("Previous month. Hold Alt for a year."));
    else if (nextRect_.contains(p)) ViewTip::set(this, QStringLiteral("Next month. Hold Alt for a year."));
    else if (titleRect_.contains(p)) ViewTip::set(this, QStringLiteral("Jump to a month"));
    else if (foldRect_.contains(p))
        ViewTip::set(this, collapsed_ ? QStringLiteral("Show the calendar") : QStringLiteral("Hide the calendar"));
    for (const auto& [rect, k] : cells_) {
        if (!rect.contains(p)) continue;
        // Moves within the same cell end here, which spares a repaint for each mouse event.
        if (hoverDay_ == k) return;
        hoverDay_ = k;
        update();
        const auto it = days_.find(k);
        // A day without recordings gets an empty tip, which replaces the text of the day hovered
        // before.
        ViewTip::set(this, it != days_.end() && it->second > 0 && parseKey(k) ? dayText(k) : QString());
        return;
    }
    if (!hoverDay_) return;
    hoverDay_.reset();
    update();
    ViewTip::set(this, {});
}

void MiniCalendar::leaveEvent(QEvent*) {
    hoverDay_.reset();
    ViewTip::set(this, {});
    update();
}

// ViewTip sees each event first; what it does not take goes to QWidget, which calls the paint and
// mouse handlers above.
bool MiniCalendar::event(QEvent* event) { return ViewTip::handle(this, event) || QWidget::event(event); }
