/*
 * Turns a clip count and a zero-based index into a position text, a bar fraction and a styled
 * detail line. The setters repaint the bar only. The label changes when write() is called, so that
 * call has to follow a new count, index or row text.
 */
#include "browser/ClipProgress.h"

#include "kit/Theme.h"

#include <QPainter>
#include <algorithm>

ClipProgress::ClipProgress(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void ClipProgress::setCount(int count) {
    count_ = count;
    update();
}

void ClipProgress::setAt(int at) {
    at_ = at;
    update();
}

QString ClipProgress::position() const {
    return QString::number(std::min(count_, at_ + 1)) + QStringLiteral(" of ") + QString::number(count_);
}

QString ClipProgress::text() const {
    const QString p = position();
    const QString o = QString::number(own) + QStringLiteral(" clips");
    QString base = plain;
    base.remove(QStringLiteral(" of footage"));
    // With own 5 and position "2 of 5", "5 clips" becomes "2 of 5 clips"; a text without that
    // count gets the position in front.
    if (base.contains(o)) return base.replace(o, p + QStringLiteral(" clips"));
    return p + QStringLiteral(" \u00B7 ") + base;
}

// Count 5 at index 1 gives 0.4; count 0 gives 0 because the divisor is at least 1.
qreal ClipProgress::fraction() const { return qreal(std::min(count_, at_ + 1)) / qreal(std::max(count_, 1)); }

void ClipProgress::write() {
    if (!line) return;
    const QString t = text();
    const QString p = position();
    // Both branches of text() contain the position, so it is found here.
    const qsizetype start = t.indexOf(p);
    const QFont body = Theme::body(12);
    line->setRuns({{t.left(start), body, Theme::dim},
                   {p, Theme::bodyBold(12), Theme::accent},
                   {t.mid(start + p.size()), body, Theme::dim}});
}

void ClipProgress::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::line);
    p.fillRect(QRectF(0, 0, width() * fraction(), height()), Theme::accent);
}
