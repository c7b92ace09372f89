#pragma once
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>

// What the welcome's scenes draw with. Every intro layer keeps its geometry y-up from the view's
// bottom-left corner, as the layers it stands in for do, and is painted through a painter whose
// transform mirrors that space into the widget with the view's height at that moment: on a
// resize a shape keeps its distance from the bottom edge.

// A painted layer of the intro, drawn over the layers added before it.
class IntroLayer {
public:
    virtual ~IntroLayer() = default;
    virtual void paint(QPainter& p) const = 0;  // `p` maps y-up space
    bool removed = false;
};

namespace IntroPaint {
// The painter transform that maps y-up space into a widget of `height`.
QTransform upward(double height);
// One line of text, upright, in a y-up frame, hanging from the frame's top edge.
void text(QPainter& p, const QRectF& frame, const QString& text, const QFont& font, const QColor& colour,
          Qt::Alignment align = Qt::AlignLeft);
}  // namespace IntroPaint

// The two looks of the chips and the caption card: on the flat scene's dark backdrop, and over
// the 3D picture.
enum class IntroLook { flat, depth };

// A camera's label: colour bar, number and name on a cut-corner plate, its left edge on
// `point` and centred on it vertically.
class IntroChip {
public:
    IntroChip(IntroLook look, QString name, int number, QColor colour);
    QPointF point;  // y-up
    double opacity = 0;
    QRectF frame() const;  // y-up
    void paint(QPainter& p) const;

private:
    IntroLook look_;
    QString name_, number_;
    QColor colour_;
    QFont font_;
    double width_;  // the name's width, rounded up
};

// The card at the bottom-left that names the car and greets the user.
class IntroCaption {
public:
    IntroCaption(IntroLook look, const QString& carName, const QString& who);
    double opacity = 0;
    QRectF frame() const;  // y-up
    QString line1() const { return line1_; }
    QString line2() const { return line2_; }
    void paint(QPainter& p) const;

private:
    IntroLook look_;
    QString line1_, line2_;
    double width_;
};
