// The readout of landscape exports: a strip along the bottom of the picture, with a line of the
// heading and the place above it.
#include "core/Telemetry.h"
#include "render/Hud.h"
#include "render/ReadoutKit.h"

#include <QStringList>

#include <algorithm>

namespace {
// The pedals' tread lines are drawn in this colour too, so they look like slots through which the
// band shows.
const QColor kBand = QColor::fromRgbF(0.043f, 0.055f, 0.067f);

// A pedal's outline and tread lines in a 28 x 30 box (y upward) at `z`.
struct Pedal {
    QPainterPath outline;
    QPainterPath treads;
};

// The pad takes 2 to 16 units and the arm runs from its top edge up to 28. Tread heights are given
// from the top of the box, so 30 - y turns them over: 18.3 lands at 11.7 and 24.7 at 5.3, both on
// the pad.
Pedal brakePedal(double z) {
    Pedal p;
    p.outline.setFillRule(Qt::WindingFill);
    p.outline.addRoundedRect(QRectF(1.5 * z, 2 * z, 25 * z, 14 * z), 3.5 * z, 3.5 * z);
    p.outline.moveTo(8 * z, 16 * z);
    p.outline.lineTo(10 * z, 25.8 * z);
    p.outline.cubicTo(10.2 * z, 27 * z, 10.8 * z, 28 * z, 11.8 * z, 28 * z);
    p.outline.lineTo(16.2 * z, 28 * z);
    p.outline.cubicTo(17.2 * z, 28 * z, 17.8 * z, 27 * z, 18 * z, 25.8 * z);
    p.outline.lineTo(20 * z, 16 * z);
    p.outline.closeSubpath();
    for (double y : {18.3, 21.5, 24.7}) {
        p.treads.moveTo(5 * z, (30 - y) * z);
        p.treads.lineTo(23 * z, (30 - y) * z);
    }
    return p;
}

// A long plate from 6.5 to 28.5 units stands above a separate foot from 1.5 to 5.5. Turned over,
// the treads run from 24 down to 10 and so stay on the plate.
Pedal acceleratorPedal(double z) {
    Pedal p;
    p.outline.setFillRule(Qt::WindingFill);
    p.outline.addRoundedRect(QRectF(7.5 * z, 6.5 * z, 13 * z, 22 * z), 3.5 * z, 3.5 * z);
    p.outline.addRoundedRect(QRectF(4 * z, 1.5 * z, 20 * z, 4 * z), 2 * z, 2 * z);
    for (double y : {6.0, 9.5, 13.0, 16.5, 20.0}) {
        p.treads.moveTo(10.5 * z, (30 - y) * z);
        p.treads.lineTo(17.5 * z, (30 - y) * z);
    }
    return p;
}

// A pedal that fills from the bottom in proportion to `levels`.
std::shared_ptr<Layer> pedalIcon(const ReadoutKit& kit, const Pedal& pedal, const QRectF& frame, const QColor& fill,
                                 const std::vector<double>& levels) {
    // The children are placed in the icon's own coordinates, so they share a box at the origin
    // instead of `frame`.
    const QRectF bounds(QPointF(0, 0), frame.size());
    auto icon = std::make_shared<Layer>();
    icon->setFrame(frame);
    icon->add(ReadoutKit::shape(bounds, pedal.outline, ReadoutKit::white(1, 0.15)));
    auto holder = std::make_shared<Layer>();
    holder->setFrame(bounds);
    // The mask cuts the plain rectangle of the level to the pedal's shape.
    holder->mask = ReadoutKit::shape(bounds, pedal.outline, Qt::white);
    auto level = std::make_shared<Layer>();
    // Anchored at the bottom centre, the level keeps its lower edge in place while it is scaled.
    // The share is of the whole 30-unit box: at 0.5 the fill reaches 15 units, nearly the top of
    // the brake's pad, and the arm stays empty.
    level->anchor = QPointF(0.5, 0);
    level->size = frame.size();
    level->position = QPointF(frame.width() / 2, 0);
    level->background = fill;
    level->tracks.scaleY = kit.anim(levels);
    holder->add(level);
    icon->add(holder);
    // Added last, so that the lines stay visible over the fill at every level.
    auto treads = ReadoutKit::shape(bounds, pedal.treads, Qt::transparent);
    treads->shape.stroke = kBand;
    treads->shape.lineWidth = 1.4 * frame.width() / 28;
    treads->shape.cap = Qt::RoundCap;
    icon->add(treads);
    return icon;
}

// 1 where `test` holds for a keyframe's assist label, else 0.
std::vector<double> where(const std::vector<QString>& labels, bool (*test)(const QString&)) {
    std::vector<double> out;
    out.reserve(labels.size());
    for (const QString& label : labels) out.push_back(test(label) ? 1 : 0);
    return out;
}
}  // namespace

std::shared_ptr<const Layer> Hud::strip(const ReadoutTracks& tracks, double width, const QString& car, bool loc) {
    const ReadoutKit kit(tracks);
    const double W = width;
    // Sizes are designed for a picture 1481 wide and scale with it, but not below 0.6, so that a
    // small picture keeps legible text: 1920 gives about 1.3, and anything under about 889 gives
    // 0.6.
    const double u = std::max(W / 1481, 0.6);
    const bool heading = Telemetry::showHeading();
    // Extra height above the band, reserved only when a line of heading or place may be shown. At
    // a scale of 1 the strip is 46 high without it and 68 with it.
    const double L = loc || heading ? 22 * u : 0;
    const double c = 23 * u;
    const double m = std::max(16 * u, 0.032 * W);
    const double z = 0.95 * u;
    // Left edge of the speed group. The number (50), a gap (5) and the unit (30) make 85, so
    // starting 42.5 left of the middle centres the group.
    const double g = W / 2 - 42.5 * u;
    const bool bold = true, regular = false;

    // These three tracks exclude each other: a label is "FSD", one of the two others or empty, so
    // exactly one of them is 1 at each keyframe. The wheels and captions below rely on this to
    // show one variant at a time.
    const std::vector<double> fsd = where(tracks.assistTexts, [](const QString& l) { return l == QLatin1String("FSD"); });
    const std::vector<double> otherAssist = where(tracks.assistTexts, [](const QString& l) {
        return l == QLatin1String("Autosteer") || l == QLatin1String("TACC");
    });
    const std::vector<double> noAssist = where(tracks.assistTexts, [](const QString& l) { return l.isEmpty(); });
    std::vector<double> brakePedalLevels, acceleratorPedalLevels;
    std::vector<QString> captions, lines;
    for (size_t i = 0; i < tracks.size(); ++i) {
        // Where the trend is available the pedals show deceleration and acceleration; elsewhere
        // they show the recorded brake and pedal. The choice is made per keyframe, so one export
        // may mix both.
        const bool trend = tracks.trendOn[i] == 1;
        brakePedalLevels.push_back(trend ? tracks.decelLevels[i] : tracks.brakeLevels[i]);
        acceleratorPedalLevels.push_back(trend ? tracks.accelLevels[i] : tracks.pedalLevels[i]);
        const QString& label = tracks.assistTexts[i];
        captions.push_back(label == QLatin1String("FSD") ? QStringLiteral("FSD ACTIVE") : label.toUpper());
        // Empty parts are left out before joining, so a missing heading or place leaves no stray
        // gap.
        QStringList parts;
        if (heading && !tracks.headings[i].isEmpty()) parts << tracks.headings[i];
        if (loc && !tracks.places[i].isEmpty()) parts << tracks.places[i];
        lines.push_back(parts.join(QStringLiteral("   ")));
    }

    auto root = std::make_shared<Layer>();
    root->setFrame(QRectF(0, 0, W, 46 * u + L));
    // The whole strip fades as one. Linear here, unlike the other tracks, so that the steps of the
    // fade-in (0, 0.2, 0.4 and so on) run into each other.
    root->tracks.opacity = kit.anim(tracks.shown, Track<double>::Mode::linear);

    auto band = std::make_shared<Layer>();
    band->setFrame(QRectF(0, 0, W, 46 * u));
    QColor top = kBand;
    top.setAlphaF(0.8f);
    QColor bottom = kBand;
    bottom.setAlphaF(0.95f);
    band->gradient.colors = {bottom, top};
    root->add(band);
    // A hairline along the band's top edge, one output pixel high at any scale.
    root->add(ReadoutKit::plain(QRectF(0, 46 * u - 1, W, 1), ReadoutKit::white(1, 0.08)));
    root->add(pedalIcon(kit, brakePedal(z), QRectF(m, c - 15 * z, 28 * z, 30 * z), ReadoutKit::red(), brakePedalLevels));
    root->add(pedalIcon(kit, acceleratorPedal(z), QRectF(W - m - 28 * z, c - 15 * z, 28 * z, 30 * z), ReadoutKit::green(),
                        acceleratorPedalLevels));
    const double gearX = m + 28 * z + 12 * u;
    auto gearBox = std::make_shared<Layer>();
    gearBox->setFrame(QRectF(gearX, c - 15 * u, 30 * u, 30 * u));
    gearBox->borderColor = ReadoutKit::white(1, 0.13);
    // At scales below 1 the border is kept at one pixel.
    gearBox->borderWidth = std::max(u, 1.0);
    gearBox->cornerRadius = 6 * u;
    root->add(gearBox);
    root->add(kit.changing(tracks.gearTexts, 18 * u, ReadoutKit::textWhite(), QRectF(gearX, c - 11 * u, 30 * u, 22 * u),
                           Qt::AlignHCenter, bold));
    // The wheel's radius is 16 units, so a centre 30 units from the accelerator's left edge leaves
    // a gap of 14.
    const QPointF wheelCentre(W - m - 28 * z - 30 * u, c);
    const bool round = ReadoutKit::roundWheel(car);
    // A wheel has one fixed colour, so three are stacked in the same place and their opacities
    // pick the one that shows. All turn with the same angles, so a change of state changes the
    // colour without a jump.
    for (const auto& [colour, on] : {std::pair{ReadoutKit::amber(), &fsd}, std::pair{ReadoutKit::white(0.79), &otherAssist},
                                     std::pair{ReadoutKit::white(1, 0.28), &noAssist}}) {
        auto wheel = kit.wheel(32 * u, wheelCentre, colour, round);
        wheel->tracks.opacity = kit.anim(*on);
        root->add(wheel);
    }
    // Right-aligned against the fixed unit, so the number grows to the left and "MPH" never moves.
    root->add(kit.changing(tracks.speedTexts, 26 * u, ReadoutKit::textWhite(), QRectF(g, c - 16 * u, 50 * u, 32 * u),
                           Qt::AlignRight, bold));
    root->add(ReadoutKit::still(QStringLiteral("MPH"), 11 * u, ReadoutKit::dimWhite(), QRectF(g + 55 * u, c - 11 * u, 30 * u, 14 * u),
                                Qt::AlignLeft, regular));
    // The arrows stand 20 units clear of the speed group on either side. No separate layer is
    // given for the lit ones, so here they stay lit as long as their track is 1 and don't blink.
    for (const bool left : {true, false})
        kit.arrow(*root, left, QRectF(left ? g - 44 * u : g + 105 * u, c - 8.8 * u, 24 * u, 17.6 * u), 0.8 * u,
                  ReadoutKit::white(1, 0.14), left ? tracks.leftOn : tracks.rightOn);
    // The three captions share this box, which ends 22 units left of the left arrow; the assist
    // tracks decide which one shows.
    const QRectF caption(g - 236 * u, c - 8 * u, 170 * u, 16 * u);
    const QString active = QStringLiteral("FSD ACTIVE");
    auto engaged = ReadoutKit::still(active, 12 * u, ReadoutKit::amber(), caption, Qt::AlignRight, bold);
    engaged->tracks.opacity = kit.anim(fsd);
    root->add(engaged);
    // Visible only while Autosteer or TACC is on, so its "FSD ACTIVE" and empty entries are never
    // seen.
    auto assisted = kit.changing(captions, 12 * u, ReadoutKit::white(0.93, 0.85), caption, Qt::AlignRight, bold);
    assisted->tracks.opacity = kit.anim(otherAssist);
    root->add(assisted);
    // With no assist the same words stay in faint grey, like an unlit lamp.
    auto idle = ReadoutKit::still(active, 12 * u, ReadoutKit::white(0.58, 0.4), caption, Qt::AlignRight, bold);
    idle->tracks.opacity = kit.anim(noAssist);
    root->add(idle);
    if (L > 0)
        root->add(kit.changing(lines, 11 * u, ReadoutKit::white(0.93, 0.8), QRectF(0, 50 * u, W, 15 * u), Qt::AlignHCenter,
                               regular));
    return root;
}
