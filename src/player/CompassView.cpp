/*
 * Draws the car's outline with a wedge and a dot for each camera, and turns presses into camera
 * picks. The outline is read once, during construction, into four layers that draw() paints from
 * body to mirrors, under the wedges and dots. Drawing and picking share placed() and wedge(), so
 * what is pressed matches what is seen. Both work in the unscaled space: draw() scales the
 * painter, and a press is divided by the same scale. A press that picks a camera sets picked_,
 * which lets the following release through to the owner.
 */
#include "player/CompassView.h"

#include "kit/Theme.h"
#include "platform/CheckedFile.h"
#include "player/OverlayPicture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
constexpr double kRate = 60;
constexpr qint64 kOutlineLimit = 1024 * 1024;
constexpr double kWedgeReach = 37.5;
constexpr double kWedgeHalfAngle = 0.4886921905584123;  // 28 degrees
constexpr double kDotReach = 6;                         // presses this close pick the camera
// The order is shared by index with kLooks, layers_ and layerSizes(), and it is also the painting
// order, so a change here must be made in all of them.
const std::array<const char*, 4> kLayerKeys{"body", "tonneau", "glass", "mirrors"};

struct LayerLook {
    std::uint32_t fill, stroke;
    qreal width;
};
constexpr std::array<LayerLook, 4> kLooks{{{0x232A30, 0x8A949C, 1.1}, {0x2D363C, 0x4A525A, 0.8},
                                           {0x12161A, 0x4A525A, 0.8}, {0x3A444B, 0x8A949C, 0.8}}};

std::optional<QByteArray> outlineBytes(const QString& path) {
    // A leading colon marks a Qt resource path, which QFile reads; other paths go through
    // CheckedFile. The same size limit applies to both.
    if (!path.startsWith(u':')) return CheckedFile::readBytes(path, kOutlineLimit);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kOutlineLimit) return std::nullopt;
    return file.readAll();
}

// A list of lists of lists of numbers, else nothing. A point with fewer than two numbers is
// left out of its polygon.
std::optional<std::vector<std::vector<QPointF>>> polygons(const QJsonValue& value) {
    if (!value.isArray()) return std::nullopt;
    std::vector<std::vector<QPointF>> out;
    for (const QJsonValue& polygon : value.toArray()) {
        if (!polygon.isArray()) return std::nullopt;
        std::vector<QPointF> points;
        for (const QJsonValue& point : polygon.toArray()) {
            if (!point.isArray()) return std::nullopt;
            const QJsonArray numbers = point.toArray();
            // Every number is checked, even those past the first two: [1, 2, "a"] rejects the
            // whole layer, while [5] merely drops that point.
            for (const QJsonValue& n : numbers)
                if (!n.isDouble()) return std::nullopt;
            if (numbers.size() >= 2) points.emplace_back(numbers[0].toDouble(), numbers[1].toDouble());
        }
        out.push_back(std::move(points));
    }
    return out;
}
}  // namespace

// Resources are built into the library; this makes sure the linker keeps them.
static void initResources() { Q_INIT_RESOURCE(intro); }

// The order matters where wedges overlap, as pick() returns the first match: a press at (45, 108)
// lies in both left-hand wedges and picks the pillar camera, listed before the repeater.
const std::array<CompassView::Mount, 6>& CompassView::cams() {
    static const std::array<Mount, 6> table{{
        {Camera::front, {0, 0.8}, {0, 1}},
        {Camera::back, {0, -2.8}, {0, -1}},
        {Camera::leftPillar, {0.86, 0.25}, {1, 0.45}},
        {Camera::leftRepeater, {1.02, 1.45}, {0.55, -0.85}},
        {Camera::rightPillar, {-0.86, 0.25}, {-1, 0.45}},
        {Camera::rightRepeater, {-1.02, 1.45}, {-0.55, -0.85}},
    }};
    return table;
}

CompassView::CompassView(QWidget* parent, const QString& outline)
    : QWidget(parent),
      picture_(new OverlayPicture(this, kRate, [this] { return pictureState(Cameras::raw(active_), scale_); },
                                  [this] { return rect(); }, [this](QPainter& p) { draw(p); })) {
    readOutline(outline);
}

// A failed read leaves the layers empty, and a bad layer leaves the others intact; the wedges and
// dots still draw and can be picked.
void CompassView::readOutline(const QString& path) {
    initResources();
    const std::optional<QByteArray> bytes = outlineBytes(path);
    if (!bytes) return;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes);
    if (!doc.isObject()) return;
    for (size_t i = 0; i < kLayerKeys.size(); ++i)
        if (auto layer = polygons(doc.object().value(QLatin1String(kLayerKeys[i])))) layers_[i] = std::move(*layer);
}

std::array<size_t, 4> CompassView::layerSizes() const {
    return {layers_[0].size(), layers_[1].size(), layers_[2].size(), layers_[3].size()};
}

void CompassView::setActive(Camera camera) {
    if (camera == active_) return;
    active_ = camera;
    picture_->request();
}

// Mount axes point left and forward while the drawing's point right and down, hence the minus
// signs. The front camera at (0, 0.8) lands on (90, 104).
QPointF CompassView::placed(const Mount& mount) {
    return {90 - K * mount.position.x(), 128 - K * mount.position.y()};
}

QPolygonF CompassView::wedge(const Mount& mount) {
    const QPointF c = placed(mount);
    // Just the angle of the look is used, so its length does not matter. For the front camera the
    // wedge points straight up, its far corners near (72.4, 70.9) and (107.6, 70.9).
    const double a = std::atan2(-mount.look.y(), -mount.look.x());
    return QPolygonF{c, c + kWedgeReach * QPointF(std::cos(a - kWedgeHalfAngle), std::sin(a - kWedgeHalfAngle)),
                     c + kWedgeReach * QPointF(std::cos(a + kWedgeHalfAngle), std::sin(a + kWedgeHalfAngle))};
}

std::optional<Camera> CompassView::pick(QPointF point) const {
    for (const Mount& mount : cams()) {
        // The dot's circle also catches presses behind the wedge's tip: (90, 108) is outside the
        // front wedge but 4 from its dot.
        const QPointF d = point - placed(mount);
        if (wedge(mount).containsPoint(point, Qt::OddEvenFill) || std::hypot(d.x(), d.y()) < kDotReach)
            return mount.camera;
    }
    return std::nullopt;
}

void CompassView::draw(QPainter& p) const {
    p.scale(scale_, scale_);
    p.fillRect(QRectF(QPointF(), natural), Theme::rgb(0x12161A, 0.7));
    for (size_t i = 0; i < layers_.size(); ++i) {
        QPen pen(Theme::rgb(kLooks[i].stroke), kLooks[i].width);
        pen.setJoinStyle(Qt::RoundJoin);
        for (const Polygon& polygon : layers_[i]) {
            QPainterPath path;
            for (size_t j = 0; j < polygon.size(); ++j) {
                // Outline points are added, not subtracted as in placed(), because the outline's
                // axes already run right and down.
                const QPointF at(90 + K * polygon[j].x(), 128 + K * polygon[j].y());
                if (j == 0) path.moveTo(at);
                else path.lineTo(at);
            }
            path.closeSubpath();
            p.fillPath(path, Theme::rgb(kLooks[i].fill));
            p.strokePath(path, pen);
        }
    }
    for (const Mount& mount : cams()) {
        QPainterPath path;
        path.addPolygon(wedge(mount));
        path.closeSubpath();
        QColor colour = Theme::cam(mount.camera);
        if (mount.camera == active_) {
            p.fillPath(path, Theme::rgb(colour.rgb(), 0.5));
            p.strokePath(path, QPen(colour, 1.8));
        } else {
            p.strokePath(path, QPen(Theme::rgb(colour.rgb(), 0.4), 1));
        }
    }
    p.setPen(Qt::NoPen);
    // A second pass, so that no wedge covers a dot.
    for (const Mount& mount : cams()) {
        const bool active = mount.camera == active_;
        const qreal r = active ? 3.6 : 2.4;
        p.setBrush(active ? QColor(Qt::white) : Theme::rgb(0x6B747C));
        p.drawEllipse(placed(mount), r, r);
    }
}

void CompassView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    picture_->paint(p);
}

void CompassView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // At scale 2 a press at (180, 208) becomes (90, 104), the front camera's dot. The scale must
    // not be zero.
    const auto camera = pick(event->position() / scale_);
    picked_ = camera.has_value();
    if (camera && onPick) onPick(*camera);
}

// In edit mode a pick holds the camera until the release commits it.
void CompassView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (!picked_) return;
    // Cleared before the callback, so one picking press yields at most one onRelease.
    picked_ = false;
    if (onRelease) onRelease();
}
