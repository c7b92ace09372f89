#pragma once
#include "core/Camera.h"

#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class OverlayPicture;

// The camera compass: a small top-down picture of the car (its outline read once from the
// resource "public/intro/cybertruck-top.json") with a wedge for each camera showing where it
// sits and which way it looks, the camera shown big highlighted. A press on a wedge, or near
// a camera's dot, picks that camera through onPick, and its release calls onRelease, as a
// strip tile's press and release do; the wall decides what they mean. Drawn
// in a 160 x 228 space scaled by `scale`. Main thread only.
class CompassView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSizeF natural{160, 228};
    static constexpr qreal K = 30;  // points per outline unit
    static inline const QString outlineResource = QStringLiteral(":/public/intro/cybertruck-top.json");

    // Where a camera sits and looks, in outline units with x toward the car's left and y
    // toward its front.
    struct Mount {
        Camera camera;
        QPointF position;
        QPointF look;
    };
    static const std::array<Mount, 6>& cams();

    // Reads the outline from `outline` (the resource unless a test names a file).
    explicit CompassView(QWidget* parent = nullptr, const QString& outline = outlineResource);

    std::function<void(Camera)> onPick;
    // The release of a press that picked a camera.
    std::function<void()> onRelease;

    Camera active() const { return active_; }
    void setActive(Camera camera);
    // Set by the wall with its frame; does not redraw by itself.
    qreal scale() const { return scale_; }
    void setScale(qreal scale) { scale_ = scale; }

    // The camera a press at `point` of the 160 x 228 space picks, if any.
    std::optional<Camera> pick(QPointF point) const;
    // A camera's wedge and its dot's centre in the 160 x 228 space.
    static QPolygonF wedge(const Mount& mount);
    static QPointF placed(const Mount& mount);
    // How many polygons each layer read: body, tonneau, glass, mirrors.
    std::array<size_t, 4> layerSizes() const;

    QSize sizeHint() const override { return natural.toSize(); }
    const OverlayPicture& picture() const { return *picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    using Polygon = std::vector<QPointF>;
    void readOutline(const QString& path);
    void draw(QPainter& p) const;

    Camera active_ = Camera::front;
    qreal scale_ = 1;
    bool picked_ = false;  // the press under way picked a camera
    std::array<std::vector<Polygon>, 4> layers_;  // body, tonneau, glass, mirrors
    OverlayPicture* const picture_;
};
