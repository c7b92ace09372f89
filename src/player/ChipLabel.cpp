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
    fill_ = fill;
    update();
}

void ChipLabel::setRuns(QList<Run> runs) {
    runs_ = std::move(runs);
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
    return {int(std::ceil(width + 2 * kInset)), int(std::ceil(height))};
}

void ChipLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(cutBezier(rect(), cut_), fill_);
    qreal ascent = 0, height = 0;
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
}
