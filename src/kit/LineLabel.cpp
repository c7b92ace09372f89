/*
 * Measures and draws a row of styled runs on one shared baseline. A text change ends in setRuns(),
 * which announces a new size hint and repaints; colour and elide changes leave the size alone and
 * only repaint. Painting compares the total width of the runs with the widget's and cuts text only
 * when they do not fit.
 */
#include "kit/LineLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

LineLabel::LineLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
    : QWidget(parent), font_(font), colour_(colour) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setText(text);
}

void LineLabel::setText(const QString& text) { setRuns({{text, font_, colour_}}); }

void LineLabel::setRuns(std::vector<Run> runs) {
    runs_ = std::move(runs);
    updateGeometry();
    update();
}

void LineLabel::setElideMode(Qt::TextElideMode mode) {
    elide_ = mode;
    update();
}

void LineLabel::setColour(const QColor& colour) {
    colour_ = colour;
    // Overrides the separate colours that setRuns() may have given the runs.
    for (Run& run : runs_) run.colour = colour;
    update();
}

QString LineLabel::text() const {
    QString all;
    for (const Run& run : runs_) all += run.text;
    return all;
}

qreal LineLabel::widthOf(const std::vector<Run>& runs) {
    qreal width = 0;
    for (const Run& run : runs) width += QFontMetricsF(run.font).horizontalAdvance(run.text);
    return width;
}

QSize LineLabel::sizeHint() const {
    // Starting from the label's own font keeps a line's height even with no runs.
    qreal height = QFontMetricsF(font_).height();
    for (const Run& run : runs_) height = std::max(height, QFontMetricsF(run.font).height());
    return QSize(int(std::ceil(widthOf(runs_))), int(std::ceil(height)));
}

qreal LineLabel::baseline() const {
    qreal ascent = QFontMetricsF(font_).ascent();
    for (const Run& run : runs_) ascent = std::max(ascent, QFontMetricsF(run.font).ascent());
    return ascent;
}

void LineLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Centres the line vertically: a label 30 high with a hint of 20 moves the baseline down by 5.
    // When the label is too low the shift is negative and the overflow is split between top and
    // bottom.
    const qreal y = baseline() + (height() - sizeHint().height()) / 2.0;
    // Half a pixel of excess is tolerated, so text 100.4 wide is drawn whole in a label of 100.
    const bool cut = widthOf(runs_) > width() + 0.5;
    if (cut && elide_ == Qt::ElideLeft && !runs_.empty()) {
        // One style for the whole text: that of the first run.
        const Run& run = runs_.front();
        p.setFont(run.font);
        p.setPen(run.colour);
        p.drawText(QPointF(0, y), QFontMetricsF(run.font).elidedText(text(), Qt::ElideLeft, width()));
        return;
    }
    const QString ellipsis = QStringLiteral("\u2026");
    qreal x = 0;
    for (const Run& run : runs_) {
        const QFontMetricsF metrics(run.font);
        QString text = run.text;
        if (cut) {
            // Each run gets what the earlier ones left: in a label of 100, runs of 60 and 70 draw
            // the first whole and elide the second to 40. Runs after the cut are dropped.
            const qreal room = width() - x;
            if (room <= 0) break;
            if (metrics.horizontalAdvance(text) > room) {
                text = metrics.elidedText(text, Qt::ElideRight, room);
                // When elidedText() answers nothing for the little room left, the ellipsis still
                // marks the cut.
                if (text.isEmpty()) text = ellipsis;
                p.setFont(run.font);
                p.setPen(run.colour);
                p.drawText(QPointF(x, y), text);
                break;
            }
        }
        p.setFont(run.font);
        p.setPen(run.colour);
        p.drawText(QPointF(x, y), text);
        x += metrics.horizontalAdvance(text);
    }
}
