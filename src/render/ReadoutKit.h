#pragma once
#include "layers/Layer.h"
#include "render/ReadoutTracks.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

// What the readout's card and strip are built of: layers whose changes are keyframe tracks at
// the readout's key times over the export (discrete, so a value holds until the next key), the
// texts drawn once per distinct text at twice their size, the arrows, bars and steering wheel,
// and the readout's colours. Geometry in output pixels, y upward.
class ReadoutKit {
public:
    explicit ReadoutKit(const ReadoutTracks& tracks) : tracks_(tracks) {}
    const ReadoutTracks& tracks() const { return tracks_; }

    // A grey of `level` at `alpha`.
    static QColor white(double level, double alpha = 1);
    static QColor textWhite() { return white(0.93); }
    static QColor dimWhite() { return white(0.58); }
    static QColor green() { return QColor::fromRgbF(0.27f, 0.83f, 0.48f); }
    static QColor red() { return QColor::fromRgbF(0.88f, 0.28f, 0.23f); }
    static QColor amber() { return QColor::fromRgbF(0.85f, 0.66f, 0.23f); }

    // One value per keyframe as a track over the export.
    Track<double> anim(const std::vector<double>& values, Track<double>::Mode mode = Track<double>::Mode::discrete) const;

    // `text` drawn once, in Nimbus Sans (bold or regular) at twice `size` into a bitmap of twice
    // `frame`, its first line at the top with the alignment; a frame of no pixels shows nothing.
    static std::shared_ptr<Layer> still(const QString& text, double size, const QColor& color, const QRectF& frame,
                                        Qt::Alignment align, bool bold);
    // A layer stepping through one such text per keyframe, each distinct text drawn once.
    std::shared_ptr<Layer> changing(const std::vector<QString>& texts, double size, const QColor& color,
                                    const QRectF& frame, Qt::Alignment align, bool bold) const;

    static std::shared_ptr<Layer> plain(const QRectF& frame, const QColor& background, double cornerRadius = 0);
    static std::shared_ptr<Layer> shape(const QRectF& frame, const QPainterPath& path, const QColor& fill);
    // A closed polygon through design points given y downward in a box `height` high, at `unit`.
    static QPainterPath polygon(const std::vector<QPointF>& points, double unit, double height);
    // The turn arrow pointing left or right, at `unit` in a box 22 units high.
    static QPainterPath arrow(bool left, double unit);
    // The dim arrow and above it the lit one, whose opacity follows `lit`; `into` takes the lit
    // one when given (the card's blink), else `parent` does.
    void arrow(Layer& parent, bool left, const QRectF& frame, double unit, const QColor& dim,
               const std::vector<double>& lit, Layer* into = nullptr) const;
    // A track of the rounded bar shape filled from the left in proportion to `values`.
    std::shared_ptr<Layer> bar(const QRectF& frame, const QColor& fill, const std::vector<double>& values) const;
    // The steering wheel, `diameter` across about `centre`, turning with the wheel angles: round
    // when `round`, else a yoke.
    std::shared_ptr<Layer> wheel(double diameter, const QPointF& centre, const QColor& color, bool round) const;
    static bool roundWheel(const QString& car);
    // A layer over `bounds` shown during the first half of every second of the export, stepped
    // 30 times a second: what a lit arrow blinks in.
    std::shared_ptr<Layer> blink(const QSizeF& bounds) const;

private:
    const ReadoutTracks& tracks_;
};
