/*
 * A clickable chip showing a number, a time and one coloured diamond per camera, from left to
 * right. intrinsicWidth() adds up the width that paintEvent() then fills by stepping along the
 * same spacings, so the two must change together. Selection and hover are flags that only affect
 * painting, and changing either asks for a repaint.
 */
#include "player/IncChip.h"

#include "kit/Paint.h"
#include "kit/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {
QFont numberFont() { return Theme::bodyW(13, 600); }
QFont timeFont() { return Theme::bodyMedium(13); }
}  // namespace

IncChip::IncChip(std::int64_t n, QString time, std::vector<Camera> cams, QWidget* parent)
    : QWidget(parent), n(n), time(std::move(time)), cams(std::move(cams)) {
}

void IncChip::setSelected(bool on) {
    selected_ = on;
    update();
}

qreal IncChip::intrinsicWidth() const {
    const qreal timeWidth = std::ceil(Paint::textSize(time, timeFont()).width());
    // The number is allowed 8 per digit instead of being measured. Number 12, a time 60 wide and
    // two cameras give 34 + 60 + 16 + 32 = 142; the last diamond then ends at 130, matching the
    // left margin of 12.
    return 17.0 * double(cams.size()) + timeWidth + 8.0 * double(QString::number(n).size()) + 24 + 8;
}

QSize IncChip::sizeHint() const { return QSize(int(std::ceil(intrinsicWidth())), 30); }

void IncChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    p.fillPath(cutBezier(bounds, 7), hover_ ? Theme::raise : Theme::panel);
    // Inset by half the pen's width so that the line stays inside the widget.
    if (selected_) p.strokePath(cutBezier(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 6.4), QPen(Theme::accent, 1));

    // Every text is centred vertically.
    const QString number = QString::number(n);
    const QSizeF numberSize = Paint::textSize(number, numberFont());
    Paint::text(p, {12, (bounds.height() - numberSize.height()) / 2}, number, numberFont(), Theme::dim);
    const QSizeF timeSize = Paint::textSize(time, timeFont());
    const qreal timeX = 12 + numberSize.width() + 8;
    Paint::text(p, {timeX, (bounds.height() - timeSize.height()) / 2}, time, timeFont(), Theme::fg);

    qreal x = timeX + timeSize.width() + 8;
    const qreal mid = bounds.height() / 2;
    for (Camera camera : cams) {
        const QPointF diamond[] = {{x + 4.5, mid + 4.5}, {x + 9, mid}, {x + 4.5, mid - 4.5}, {x, mid}};
        QPainterPath path;
        path.addPolygon(QPolygonF(std::begin(diamond), std::end(diamond)));
        path.closeSubpath();
        p.fillPath(path, Theme::cam(camera));
        // 9 for the diamond and 8 for the gap, the 17 per camera in intrinsicWidth().
        x += 17;
    }
}

void IncChip::enterEvent(QEnterEvent*) {
    hover_ = true;
    update();
}

void IncChip::leaveEvent(QEvent*) {
    hover_ = false;
    update();
}

void IncChip::mousePressEvent(QMouseEvent* event) {
    // Accepted even without a handler, so the press does not pass on to the parent.
    event->accept();
    if (onClick) onClick();
}
