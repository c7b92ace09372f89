// The logo reveal: the product mark assembling from six facets pushed outwards, its dark centre
// and accent tip, then the name, and the whole fading away.
#include "screens/IntroView.h"

#include "kit/Paint.h"
#include "kit/Theme.h"
#include "screens/IntroPieces.h"
#include "screens/Tween.h"

#include <array>
#include <memory>

namespace {
// One facet of the mark: its final shape, where it starts from and when it sets off.
struct FacetRow {
    std::array<QPointF, 3> points;  // design space, y downward
    double dx, dy, dl;              // start offset, start delay (s)
    std::uint32_t fill;
};

// The offsets point outwards from the mark's centre, each about 16 long: (8, 13.9) measures 16.04.
// The delays step by 0.12 s, so the facets arrive one after another around the mark.
const std::array<FacetRow, 6> facetRows = {{
    {{{{1.5, 0}, {37.3, -20.7}, {37.3, 20.7}}}, 16, 0, 0.05, 0xA3AFB8},
    {{{{0.8, 1.3}, {36.6, 22}, {0.8, 42.7}}}, 8, 13.9, 0.17, 0x8995A0},
    {{{{-0.8, 1.3}, {-0.8, 42.7}, {-36.6, 22}}}, -8, 13.9, 0.29, 0x6F7B85},
    {{{{-1.5, 0}, {-37.3, 20.7}, {-37.3, -20.7}}}, -16, 0, 0.41, 0x929EA8},
    {{{{-0.8, -1.3}, {-36.6, -22}, {-0.8, -42.7}}}, -8, -13.9, 0.53, 0x7A8690},
    {{{{0.8, -1.3}, {0.8, -42.7}, {36.6, -22}}}, 8, -13.9, 0.65, 0x4CC3D9},
}};

// Needs at least one point, as the first is read unchecked.
QPainterPath polygon(std::initializer_list<QPointF> points) {
    QPainterPath path(*points.begin());
    for (auto it = points.begin() + 1; it != points.end(); ++it) path.lineTo(*it);
    path.closeSubpath();
    return path;
}

// The state of the reveal. The steps in playLogo() write it and paint() reads it; everything but
// the container's opacity starts hidden at zero.
class LogoLayer : public IntroLayer {
public:
    struct Facet {
        QPainterPath path;
        QColor fill;
        double opacity = 0;
        QPointF offset;  // the start offset, eased away by the reveal
    };
    std::array<Facet, 6> facets;
    QPainterPath hexagon, triangle;
    double hexagonOpacity = 0, triangleOpacity = 0;
    QRectF wordFrame;
    // In y-up space a negative lift puts the word below its final place.
    double wordOpacity = 0, wordLift = 0;
    double opacity = 1;  // the container's

    // Opacities multiply: a facet at 0.5 in a container at 0.5 is painted at 0.25. Each part is
    // therefore wrapped in its own save and restore, or its opacity would carry over to the next.
    void paint(QPainter& p) const override {
        p.save();
        p.setOpacity(p.opacity() * opacity);
        for (const Facet& f : facets) {
            if (f.opacity <= 0) continue;
            p.save();
            p.setOpacity(p.opacity() * f.opacity);
            p.translate(f.offset);
            p.fillPath(f.path, f.fill);
            p.restore();
        }
        auto faded = [&p](const QPainterPath& path, const QColor& colour, double alpha) {
            if (alpha <= 0) return;
            p.save();
            p.setOpacity(p.opacity() * alpha);
            p.fillPath(path, colour);
            p.restore();
        };
        faded(hexagon, Theme::rgb(0x12161A), hexagonOpacity);
        faded(triangle, Theme::accent, triangleOpacity);
        if (wordOpacity > 0) {
            // Needs no save of its own, being the last part before the outer restore().
            p.setOpacity(p.opacity() * wordOpacity);
            IntroPaint::text(p, wordFrame.translated(0, wordLift), QStringLiteral("Zentrel"),
                             Paint::kerned(Theme::head(40), 2.4), Theme::fg, Qt::AlignHCenter);
        }
        p.restore();
    }
};
}  // namespace

// Lays out the mark, then sets three timers: t0 starts the assembly, t1 the fade of the whole and
// t2 ends the logo. Quick shortens these waits, not the tweens themselves. In the normal timing
// the word is complete at 500 + 1300 + 800 = 2600 ms, just before the fade at 2700.
void IntroView::playLogo(bool quick, std::function<void(bool)> then) {
    const double t0 = quick ? 250 : 500, t1 = quick ? 1700 : 2700, t2 = quick ? 2100 : 3100;
    // The mark sits 40 above the view's middle, y being upward, to leave room for the word below.
    const double cx = width() / 2.0, cy = height() / 2.0 + 40;

    auto built = std::make_unique<LogoLayer>();
    for (size_t i = 0; i < facetRows.size(); ++i) {
        const FacetRow& row = facetRows[i];
        LogoLayer::Facet& f = built->facets[i];
        // Scales the design by 1.5 and flips y: (37.3, -20.7) lands 55.95 right of the centre and
        // 31.05 above it.
        f.path = polygon({QPointF(cx + 1.5 * row.points[0].x(), cy - 1.5 * row.points[0].y()),
                          QPointF(cx + 1.5 * row.points[1].x(), cy - 1.5 * row.points[1].y()),
                          QPointF(cx + 1.5 * row.points[2].x(), cy - 1.5 * row.points[2].y())});
        f.fill = Theme::rgb(row.fill);
        // Flipped like the points but not scaled, so the facets travel about 16 units.
        f.offset = QPointF(row.dx, -row.dy);
    }
    built->hexagon = polygon({{cx + 13.05, cy + 7.5}, {cx + 13.05, cy - 7.5}, {cx, cy - 15},
                              {cx - 13.05, cy - 7.5}, {cx - 13.05, cy + 7.5}, {cx, cy + 15}});
    built->triangle = polygon({{cx - 4.5, cy + 7.5}, {cx - 4.5, cy - 7.5}, {cx + 7.5, cy}});
    // The frame spans the view's full width for centring. Its top is 126.5 below the mark's
    // centre, while the mark reaches down 1.5 * 42.7 = 64.05.
    built->wordFrame = QRectF(0, cy - 182.5, width(), 56);
    auto* logo = static_cast<LogoLayer*>(addLayer(std::move(built)));

    // Every later step checks `done`: the logo ends once, normally or skipped.
    auto done = std::make_shared<bool>(false);
    // The one place that calls `then`. The flag is set first, so a call arriving from inside
    // `then` does nothing. The layer is only marked removed and stays owned by the view, because
    // running tweens still hold pointers into it.
    auto end = [this, logo, done, then](bool ok) {
        if (*done) return;
        *done = true;
        logo->removed = true;
        update();
        then(ok);
    };

    at(t0, [this, logo, done] {
        if (*done) return;
        const QEasingCurve ease = cubicBezier({0.2, 0.8}, {0.2, 1.0});
        for (size_t i = 0; i < facetRows.size(); ++i) {
            LogoLayer::Facet* f = &logo->facets[i];
            // Copied, since the tween overwrites f->offset at every step and must keep measuring
            // from the original.
            const QPointF start = f->offset;
            tween(animations_.get(), 0.5, facetRows[i].dl, QEasingCurve::Linear, [this, f](double k) {
                f->opacity = k;
                update();
            });
            // Movement outlasts the 0.5 s fade-in, so a facet is fully opaque while it still
            // settles into place.
            tween(animations_.get(), 0.8, facetRows[i].dl, ease, [this, f, start](double k) {
                f->offset = mix(start, QPointF(), k);
                update();
            });
        }
        // At 1.05 s the last facet, which set off at 0.65 s, is most of the way through its
        // fade-in.
        fade(logo->hexagonOpacity, 1, 0.5, 1.05);
        fade(logo->triangleOpacity, 1, 0.5, 1.05);
        tween(animations_.get(), 0.8, 1.3, QEasingCurve::Linear, [this, logo](double k) {
            logo->wordLift = mix(-8, 0, k);
            update();
        });
        fade(logo->wordOpacity, 1, 0.8, 1.3);
    });
    at(t1, [this, logo, done] {
        if (!*done) fade(logo->opacity, 0, 0.7);
    });
    at(t2, [end] { end(true); });
    // Lets skip() end the logo early, which passes false to `then`. It stays set after a normal
    // end, when `done` turns the call into nothing.
    abortLogo_ = [end] { end(false); };
}
