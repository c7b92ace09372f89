#pragma once
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QGradientStops>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>

// Drawing helpers shared by the kit and the screens built on it. Geometry is in the painter's
// logical coordinates (y downward) unless a comment says device pixels.
class Paint {
public:
    // `fraction` of the way from `from` to `to`, alpha included (a colour's blend with another).
    static QColor blend(const QColor& from, qreal fraction, const QColor& to);

    // One line of text as a text box: its advance width and its line height.
    static QSizeF textSize(const QString& text, const QFont& font);
    // Draws one line with its text box's top-left corner at `topLeft`.
    static void text(QPainter& p, QPointF topLeft, const QString& text, const QFont& font, const QColor& color);
    // `font` with `kern` extra pixels after every character.
    static QFont kerned(QFont font, qreal kern);

    // A shadow as Core Graphics casts one: the drawing's silhouette in `color` (its alpha
    // included), moved by `offset` (logical, y downward) and blurred by `blur` device pixels
    // (a Gaussian of standard deviation blur / 2). A layer's shadow radius r is a blur of 2r
    // points, that is 2r times the device pixel ratio.
    struct Shadow {
        QColor color;
        QPointF offset;
        qreal blur = 0;
    };
    // The shadow what `draw` paints inside `bounds` casts, made once. Every drawing done under a
    // shadow casts it anew, so a drawing repeated under one shadow paints it before each time.
    class Cast {
    public:
        Cast(const QPainter& p, const QRectF& bounds, const Shadow& shadow, const std::function<void(QPainter&)>& draw);
        void paint(QPainter& p) const;

    private:
        QImage shade_;
        QRectF target_;
    };
    // Paints what `draw` paints inside `bounds`, over the shadow it casts.
    static void shadowed(QPainter& p, const QRectF& bounds, const Shadow& shadow,
                         const std::function<void(QPainter&)>& draw);
    // Paints only the shadow a filled `shape` would cast.
    static void shadow(QPainter& p, const QPainterPath& shape, const Shadow& shadow);
    // A glow: a shadow without offset.
    static void glow(QPainter& p, const QRectF& bounds, const QColor& color, qreal blur,
                     const std::function<void(QPainter&)>& draw) {
        shadowed(p, bounds, {color, {}, blur}, draw);
    }
    // Blurs the alpha of `image` by `blur` pixels of its own (Gaussian of deviation blur / 2)
    // and answers it filled with `color`.
    static QImage blurredSilhouette(const QImage& image, qreal blur, const QColor& color);

    // A linear gradient given as a gradient layer takes it: `from` and `to` in unit coordinates
    // of `rect` ((0, 0) its top-left corner, (1, 1) its bottom-right one).
    static QBrush linear(const QRectF& rect, QPointF from, QPointF to, const QGradientStops& stops);
    // A radial gradient about `centre` that reaches its last stop at `radius`.
    static QBrush radial(QPointF centre, qreal radius, const QGradientStops& stops);
};
