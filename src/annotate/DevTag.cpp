/*
 * Paints the fixed-size developer badge: a cut-cornered amber shape with the word measured and
 * centred on it.
 */
#include "annotate/DevTag.h"

#include "kit/Paint.h"
#include "kit/Theme.h"

#include <QPainter>

DevTag::DevTag(QWidget* parent) : QWidget(parent) { setFixedSize(sizeHint()); }

void DevTag::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(cutBezier(rect(), 7), Theme::rgb(0xD9A93A));
    const QFont font = Paint::kerned(Theme::head(14, QStringLiteral("SemiBold")), 1.2);
    const QString word = QStringLiteral("DEV");
    const QSizeF text = Paint::textSize(word, font);
    // The added 0.6 is half the 1.2 passed to kerned, moving the word slightly right.
    Paint::text(p, {(width() - text.width()) / 2 + 0.6, (height() - text.height()) / 2}, word, font, Theme::bg);
}
