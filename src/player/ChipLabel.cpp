/*
 * Draws a row of coloured text runs over a cut-corner fill into one kept image. The setters ignore
 * an unchanged value and otherwise drop that image; paintEvent() gets it through drawn(), which
 * builds it again when it was dropped or when the size or pixel ratio differs.
 */
#include "player/ChipLabel.h"

#include "kit/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
constexpr qreal kInset = 2;
}

ChipLabel::ChipLabel(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void ChipLabel::setFill(const QColor& fill) {
    if (fill == fill_) return;
    fill_ = fill;
    drawn_ = {};
    update();
}

// Requests no repaint, unlike the other setters, so a new cut shows with whichever repaint comes
// next.
void ChipLabel::setCut(qreal cut) {
    if (cut == cut_) return;
    cut_ = cut;
    drawn_ = {};
}

void ChipLabel::setRuns(QList<Run> runs) {
    if (runs == runs_) return;
    runs_ = std::move(runs);
    drawn_ = {};
    updateGeometry();
    update();
}

QString ChipLabel::text() const {
    QString text;
    for (const Run& run : runs_) text += run.text;
    return text;
}

QSize ChipLabel::sizeHint() const {
    qreal width = 0, height = 0;
    for (const Run& run : runs_) {
        const QFontMetricsF m(run.font);
        width += m.horizontalAdvance(run.text);
        height = std::max(height, m.height());
    }
    // Rounded up once, after summing: runs 20.3 and 14.2 wide give 38.5 with both insets, so 39.
    // No runs give 4 by 0.
    return {int(std::ceil(width + 2 * kInset)), int(std::ceil(height))};
}

void ChipLabel::paintEvent(QPaintEvent*) { QPainter(this).drawImage(QPoint(), drawn()); }

QImage ChipLabel::drawn() const {
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (!drawn_.isNull() && drawn_.size() == pixels && drawn_.devicePixelRatio() == dpr) return drawn_;
    drawn_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    drawn_.setDevicePixelRatio(dpr);
    drawn_.fill(Qt::transparent);
    QPainter p(&drawn_);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(cutBezier(rect(), cut_), fill_);
    qreal ascent = 0, height = 0;
    // The largest ascent and height are taken separately across the runs. With ascent 12 and
    // height 16 in a chip 20 high, the baseline falls at 2 + 12 = 14.
    for (const Run& run : runs_) {
        const QFontMetricsF m(run.font);
        ascent = std::max(ascent, m.ascent());
        height = std::max(height, m.height());
    }
    // One baseline for every run, the line centred in the chip.
    const qreal baseline = (this->height() - height) / 2 + ascent;
    qreal x = kInset;
    for (const Run& run : runs_) {
        p.setFont(run.font);
        p.setPen(run.color);
        p.drawText(QPointF(x, baseline), run.text);
        x += QFontMetricsF(run.font).horizontalAdvance(run.text);
    }
    return drawn_;
}
