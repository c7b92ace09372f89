// The 2D welcome scene: a top-down diagram with the product mark for the car, three range
// rings and six camera cones that light up one after another, then the caption; 6.8 s.
#include "screens/IntroView.h"

#include "kit/Paint.h"
#include "kit/Theme.h"
#include "screens/IntroPieces.h"
#include "screens/Tween.h"

#include <array>
#include <cmath>

namespace {
// Turns the degrees of camList into the radians that std::cos and std::sin take.
constexpr double pi = 3.14159265358979323846;

// One camera of the diagram. Its place in camList also picks its cone, facet, chip and steel
// colour, gives the number on its chip (index plus one) and sets its turn to light up.
struct FlatCam {
    const char* name;
    std::uint32_t colour;
    // Angles grow clockwise on screen, because the code subtracts the sine in y-up space: -30 lies
    // up and to the right, 90 straight down.
    double angle;  // degrees; -90 is straight up, the car's front
};

const std::array<FlatCam, 6> camList = {{
    {"Front", 0xD6584B, -90},
    {"Right pillar", 0xC46F9A, -30},
    {"Right side", 0x5F8FD1, 30},
    {"Back", 0xC99A3B, 90},
    {"Left side", 0x4F9D8F, 150},
    {"Left pillar", 0x9B7BC9, 210},
}};

// The facets' colours before their cameras light up, in the order of camList.
const std::array<std::uint32_t, 6> steel = {0x8995A0, 0x6F7B85, 0x929EA8, 0x5F6B74, 0x7A8690, 0x68747D};

QColor withAlpha(std::uint32_t colour, double alpha) { return Theme::rgb(colour, alpha); }

// Closes the points into one outline. The list must hold at least one point, as front() is read
// unchecked.
QPainterPath polygon(const std::vector<QPointF>& points) {
    QPainterPath path(points.front());
    for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
    path.closeSubpath();
    return path;
}

// Holds the scene's geometry and the values that change over time. Tweens started by playFlat()
// write the fields through pointers and references, and paint() only reads them, so each step has
// to ask for a repaint itself.
class FlatLayer : public IntroLayer {
public:
    struct Cone {
        QPainterPath path;
        QColor fill, stroke;
    };
    struct Facet {
        QPainterPath path;
        QColor fill;
    };

    QPointF centre;
    // These two act on the whole diagram, chips included, but not on the caption.
    double stageOpacity = 0, stageScale = 1;
    std::vector<double> rings;
    std::array<Cone, 6> cones;
    std::array<Facet, 6> facets;
    QPainterPath hexagon, triangle;
    std::vector<IntroChip> chips;
    std::unique_ptr<IntroCaption> caption;

    // Draws from back to front: rings, cones, facets, the dark centre with its tip, then the
    // chips, so that labels lie over the cones they name.
    void paint(QPainter& p) const override {
        if (stageOpacity > 0) {
            p.save();
            p.setOpacity(p.opacity() * stageOpacity);
            // Moving the centre to the origin and back makes the scaling pivot on it. Without the
            // pair the diagram would grow from the bottom-left corner: at 0.96 a centre at x 320
            // would sit at 307.2.
            p.translate(centre);
            p.scale(stageScale, stageScale);
            p.translate(-centre);
            const QPen ring(Theme::rgb(0x343D44, 0.55), 1);
            for (double r : rings) p.strokePath([&] { QPainterPath c; c.addEllipse(centre, r, r); return c; }(), ring);
            for (const Cone& c : cones) {
                p.fillPath(c.path, c.fill);
                p.strokePath(c.path, QPen(c.stroke, 1.4));
            }
            for (const Facet& f : facets) {
                p.fillPath(f.path, f.fill);
                p.strokePath(f.path, QPen(Theme::rgb(0x12161A), 1));
            }
            p.fillPath(hexagon, Theme::rgb(0x12161A));
            p.fillPath(triangle, Theme::rgb(0x4CC3D9));
            for (const IntroChip& chip : chips) chip.paint(p);
            p.restore();
        }
        // Painted after restore(), so it neither scales nor fades with the diagram and follows its
        // own opacity. The pointer must be set before the first paint.
        caption->paint(p);
    }
};
}  // namespace

// Lays the scene out once from the view's present size, then schedules its steps on timers. A
// later resize does not lay it out again.
void IntroView::playFlat() {
    // The tighter side decides the scale. A view of 1280 by 900 gives min(1.5, 2) = 1.5, so the
    // outer ring's radius is 420 and its 840 across fit the height.
    const double s = std::min(height() / 600.0, width() / 640.0);
    const double cx = width() / 2.0, cy = height() / 2.0;
    // Design radius and angle to a place in the view; with s = 1, point(215, -90) is 215 above the
    // centre.
    auto point = [&](double r, double a) {
        const double rad = a * pi / 180;
        return QPointF(cx + r * s * std::cos(rad), cy - r * s * std::sin(rad));
    };

    auto built = std::make_unique<FlatLayer>();
    built->centre = QPointF(cx, cy);
    built->rings = {150 * s, 215 * s, 280 * s};
    for (size_t i = 0; i < camList.size(); ++i) {
        const FlatCam& cam = camList[i];
        const double a = cam.angle;
        // The cone spans 54 degrees, which leaves 6 between neighbours set 60 apart. Its far
        // corners lie on the middle ring, and it starts with no alpha, hence unseen.
        built->cones[i] = {polygon({point(63.64, a), point(215, a - 27), point(215, a + 27)}),
                           withAlpha(cam.colour, 0), withAlpha(cam.colour, 0)};
        const double rad = a * pi / 180, l = (a - 30) * pi / 180, r = (a + 30) * pi / 180;
        // Each facet is pushed 1.6 outwards along its own angle, which opens a seam 1.6 wide
        // between neighbours. Its outer edge then lies 1.6 + 71.41 * cos 30 = 63.44 from the
        // centre, just inside the cone's tip at 63.64.
        const QPointF p0 = 1.6 * QPointF(std::cos(rad), std::sin(rad));
        const QPointF p1 = p0 + 71.41 * QPointF(std::cos(l), std::sin(l));
        const QPointF p2 = p0 + 71.41 * QPointF(std::cos(r), std::sin(r));
        auto placed = [&](QPointF q) { return QPointF(cx + q.x() * s, cy - q.y() * s); };
        built->facets[i] = {polygon({placed(p0), placed(p1), placed(p2)}), Theme::rgb(steel[i])};
        IntroChip chip(IntroLook::flat, QString::fromLatin1(cam.name), int(i) + 1, Theme::rgb(cam.colour));
        // The place scales with the view, but the chip's own size does not.
        chip.point = point(150.5, a);
        built->chips.push_back(chip);
    }
    // 22 * cos 30 = 19.0526, the half width of a hexagon whose corners are 22 from the centre.
    const double h = 19.0526 * s;
    built->hexagon = polygon({{cx + h, cy + 11 * s}, {cx + h, cy - 11 * s}, {cx, cy - 22 * s},
                              {cx - h, cy - 11 * s}, {cx - h, cy + 11 * s}, {cx, cy + 22 * s}});
    built->triangle = polygon({{cx - 7 * s, cy + 11 * s}, {cx - 7 * s, cy - 11 * s}, {cx + 12 * s, cy}});
    built->caption = std::make_unique<IntroCaption>(IntroLook::flat, carName, who);
    // addLayer() returns the layer it has just stored, so the cast leads back to the type built
    // above. The view keeps owning it.
    auto* flat = static_cast<FlatLayer*>(addLayer(std::move(built)));

    tween(animations_.get(), 0.9, 0, QEasingCurve::Linear, [this](double k) {
        background_ = Paint::blend(Qt::black, k, Theme::rgb(0x12161A));
        update();
    });
    tween(animations_.get(), 1.4, 0, QEasingCurve::Linear, [this, flat](double k) {
        flat->stageScale = mix(0.96, 1, k);
        update();
    });
    fade(flat->stageOpacity, 1, 0.9);

    at(500, [this, flat] { fade(flat->caption->opacity, 1, 0.9); });
    for (size_t i = 0; i < camList.size(); ++i) {
        // Starts run from 900 ms to 900 + 480 * 5 = 3300 ms. A cone takes 600 ms, so each is still
        // brightening when the next begins.
        at(900 + 480 * double(i), [this, flat, i] {
            const std::uint32_t c = camList[i].colour;
            FlatLayer::Cone* cone = &flat->cones[i];
            FlatLayer::Facet* facet = &flat->facets[i];
            tween(animations_.get(), 0.6, 0, QEasingCurve::Linear, [this, cone, c](double k) {
                cone->fill = Paint::blend(withAlpha(c, 0), k, withAlpha(c, 0.26));
                cone->stroke = Paint::blend(withAlpha(c, 0), k, withAlpha(c, 0.8));
                update();
            });
            tween(animations_.get(), 0.5, 0, QEasingCurve::Linear, [this, facet, i, c](double k) {
                facet->fill = Paint::blend(Theme::rgb(steel[i]), k, Theme::rgb(c));
                update();
            });
            // The fade keeps a reference into the vector, so no chip may be added once the steps
            // run: a reallocation would leave it dangling.
            fade(flat->chips[i].opacity, 1, 0.5);
        });
    }
    // The last chip is fully shown at 3300 + 500 = 3800 ms, so all six stand together for 900 ms
    // before they go.
    at(4700, [this, flat] {
        for (IntroChip& chip : flat->chips) fade(chip.opacity, 0, 0.5);
    });
    at(6800, [this] { finish(false); });
}
