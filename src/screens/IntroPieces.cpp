/*
 * Draws the labels and the caption card of the welcome's scenes, and converts between the y-up
 * space they are laid out in and the widget's y-down one. Chip and caption measure their text once
 * on construction, derive their frame from that width, and paint a plate with text over it. Both
 * multiply their opacity into the painter's, so they fade along with whatever holds them, and both
 * draw text through the one helper that turns it upright again.
 */
#include "screens/IntroPieces.h"

#include "kit/Paint.h"
#include "kit/Theme.h"

#include <cmath>

// Maps y to height - y: in a widget 600 high, a point 42 above the bottom is painted at 558.
QTransform IntroPaint::upward(double height) { return QTransform(1, 0, 0, -1, 0, height); }

// The painter is already mirrored, so plain text would come out upside down. A second mirror,
// applied before the painter's own transform, cancels the first and puts the local origin at the
// frame's top-left corner.
void IntroPaint::text(QPainter& p, const QRectF& frame, const QString& text, const QFont& font, const QColor& colour,
                      Qt::Alignment align) {
    p.save();
    // Text runs y-down from the frame's top edge.
    p.setTransform(QTransform(1, 0, 0, -1, frame.x(), frame.y() + frame.height()) * p.transform());
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRectF(0, 0, frame.width(), frame.height()), int(align | Qt::AlignTop | Qt::TextSingleLine), text);
    p.restore();
}

// Members are initialised in the order of their declaration, so name_ and font_ must stay declared
// before width_, which measures one with the other.
IntroChip::IntroChip(IntroLook look, QString name, int number, QColor colour)
    : look_(look), name_(std::move(name)), number_(QString::number(number)), colour_(colour),
      font_(look == IntroLook::flat ? Paint::kerned(Theme::head(14), 0.3) : Theme::head(14)),
      width_(std::ceil(Paint::textSize(name_, font_).width())) {}

QRectF IntroChip::frame() const {
    const double h = look_ == IntroLook::flat ? 26 : 28;
    // The 44 is 32 before the name and 12 after it: a name 60 wide gives a chip of 104.
    return QRectF(point.x(), point.y() - h / 2, width_ + 44, h);
}

void IntroChip::paint(QPainter& p) const {
    if (opacity <= 0) return;
    const QRectF f = frame();
    const bool flat = look_ == IntroLook::flat;
    // Frames inside the chip are y-up from its bottom-left corner.
    auto local = [&f](double x, double y, double w, double h) { return QRectF(f.x() + x, f.y() + y, w, h); };
    p.save();
    p.setOpacity(p.opacity() * opacity);
    p.fillPath(cutPath(f, 7), flat ? Theme::rgb(0x12161A, 0.85) : Theme::rgb(0x180D09, 0.84));
    // The bar stops 7 short of the plate's top (26 - 7 = 19, 28 - 7 = 21), the same figure as the
    // corner cut.
    p.fillRect(local(0, 0, 4, flat ? 19 : 21), colour_);
    const double textY = flat ? 3 : 4;
    IntroPaint::text(p, local(12, textY, 18, 20), number_, Theme::head(14), QColor::fromRgbF(1, 1, 1, 0.55f));
    IntroPaint::text(p, local(32, textY, width_ + 12, 20), name_, font_, Qt::white);
    p.restore();
}

IntroCaption::IntroCaption(IntroLook look, const QString& carName, const QString& who)
    : look_(look),
      line1_(QStringLiteral("Your ") + carName + (look == IntroLook::flat ? QStringLiteral(".") : QStringLiteral(". Six cameras."))),
      line2_(who.isEmpty() ? QStringLiteral("WELCOME") : QStringLiteral("WELCOME, ") + who.toUpper()) {
    // The wider line decides, plus 18 of padding on either side. The fonts must match those in
    // paint(), or the text no longer fits the card.
    width_ = std::max(Paint::textSize(line1_, Theme::body(14)).width(),
                      Paint::textSize(line2_, Paint::kerned(Theme::head(30), 2.4)).width()) + 36;
}

QRectF IntroCaption::frame() const { return QRectF(44, 42, width_, 82); }

void IntroCaption::paint(QPainter& p) const {
    if (opacity <= 0) return;
    const QRectF f = frame();
    p.save();
    p.setOpacity(p.opacity() * opacity);
    QPainterPath card;
    card.addRoundedRect(f, 4, 4);
    p.fillPath(card, look_ == IntroLook::flat ? Theme::rgb(0x12161A, 0.7) : Theme::rgb(0x180D09, 0.62));
    // Frames count from the card's bottom, so this line, at 50 to 70, stands above the greeting at
    // 12 to 48.
    IntroPaint::text(p, QRectF(f.x() + 18, f.y() + 50, width_, 20), line1_, Theme::body(14), Theme::dim);
    IntroPaint::text(p, QRectF(f.x() + 18, f.y() + 12, width_, 36), line2_, Paint::kerned(Theme::head(30), 2.4), Theme::fg);
    p.restore();
}
