#include "kit/Label.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

QLabel* Label::make(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

WrapLabel::WrapLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
    : QWidget(parent), text_(text), colour_(colour) {
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMaximumWidth(int(maxWidth_));
}

void WrapLabel::setText(const QString& text) {
    text_ = text;
    updateGeometry();
    update();
}

void WrapLabel::setPreferredMaxWidth(qreal width) {
    maxWidth_ = width;
    setMaximumWidth(int(std::ceil(width)));
    updateGeometry();
}

void WrapLabel::setCentred(bool on) {
    centred_ = on;
    update();
}

qreal WrapLabel::layOut(qreal width, QTextLayout& layout) const {
    QTextOption option(centred_ ? Qt::AlignHCenter : Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Line breaks in the text break lines, as the platform's labels do; the layout itself only
    // breaks at the Unicode line separator.
    layout.setText(QString(text_).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QChar::LineSeparator));
    layout.setFont(font());
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition({0, y});
        y += line.height();
    }
    layout.endLayout();
    return y;
}

int WrapLabel::heightForWidth(int width) const {
    QTextLayout layout;
    return int(std::ceil(layOut(std::min<qreal>(width, maxWidth_), layout)));
}

QSize WrapLabel::sizeHint() const {
    // As wide as the text wants up to the maximum, and as high as it then is. The width is
    // measured as the lines are laid out, which can differ from the font's own advance.
    QTextLayout unwrapped;
    layOut(1e6, unwrapped);
    qreal natural = 0;
    for (int i = 0; i < unwrapped.lineCount(); ++i) natural = std::max(natural, unwrapped.lineAt(i).naturalTextWidth());
    const int width = int(std::ceil(std::min(natural, maxWidth_)));
    return {width, heightForWidth(width)};
}

QSize WrapLabel::minimumSizeHint() const { return {0, heightForWidth(int(maxWidth_))}; }

void WrapLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(colour_);
    QTextLayout layout;
    layOut(width(), layout);
    layout.draw(&p, {0, 0});
}
