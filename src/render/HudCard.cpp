// The readout of portrait exports: a dark rounded card centred near the bottom of the picture.
#include "core/Telemetry.h"
#include "render/Hud.h"
#include "render/ReadoutKit.h"

#include <algorithm>
#include <cmath>

// Builds the card as one layer tree in coordinates measured from its bottom-left corner, y upward.
// The tree's shape is fixed here; what changes over time comes from the sampled tracks through
// ReadoutKit.
std::shared_ptr<const Layer> Hud::card(const ReadoutTracks& tracks, double width, const QString& car, bool loc) {
    const ReadoutKit kit(tracks);
    // One layout unit in pixels, never below 0.8, which is reached at a width of 812. At 1080 wide
    // s is 1.064, the card 293.7 pixels wide and its left edge at 393.
    const double s = std::max(width / 1015, 0.8);
    // With a place line the card grows from 126 to 150 units, and everything above that line moves
    // up by the same 24. A new item needs + e in its y as well.
    const double e = loc ? 24 : 0;
    // A rectangle of the card given in units of s.
    const auto at = [s](double x, double y, double w, double h) { return QRectF(x * s, y * s, w * s, h * s); };
    const auto bold = true, regular = false;

    auto root = std::make_shared<Layer>();
    root->setFrame(QRectF(std::round((width - 276 * s) / 2), 16 * s, 276 * s, (126 + e) * s));
    root->background = QColor::fromRgbF(0.055f, 0.07f, 0.082f, 0.84f);
    root->cornerRadius = 6 * s;
    root->borderWidth = std::max(0.8 * s, 1.0);
    root->borderColor = ReadoutKit::white(1, 0.07);
    root->tracks.opacity = kit.anim(tracks.shown, Track<double>::Mode::linear);
    // Taken after setFrame(); the blinking layers and bar groups below span this whole box.
    const QSizeF bounds = root->size;

    root->add(kit.changing(tracks.speedTexts, 44 * s, ReadoutKit::textWhite(), at(52, 71 + e, 92, 54), Qt::AlignRight, bold));
    root->add(ReadoutKit::still(QStringLiteral("mph"), 12 * s, ReadoutKit::dimWhite(), at(144, 78 + e, 40, 16),
                                Qt::AlignLeft, regular));
    if (Telemetry::showHeading())
        root->add(kit.changing(tracks.headings, 14 * s, ReadoutKit::white(0.93, 0.75), at(188, 78 + e, 36, 18),
                               Qt::AlignHCenter, bold));
    // The two boxes mirror each other: 18 units from the left edge, and 228 + 30 = 258, which is
    // 18 from the right edge of 276.
    for (const bool left : {true, false}) {
        auto blinking = kit.blink(bounds);
        kit.arrow(*root, left, at(left ? 18 : 228, 81 + e, 30, 22), s, ReadoutKit::white(0.22),
                  left ? tracks.leftOn : tracks.rightOn, blinking.get());
        root->add(blinking);
    }
    root->add(ReadoutKit::plain(QRectF(16 * s, (59 + e) * s, 244 * s, std::max(0.8 * s, 1.0)), ReadoutKit::white(1, 0.07)));
    // The pill and its text are separate layers in nearly the same box; both follow assistOn, so
    // that they come and go together.
    auto pill = ReadoutKit::plain(at(16, 18 + e, 58, 24), ReadoutKit::amber(), 3 * s);
    pill->tracks.opacity = kit.anim(tracks.assistOn);
    root->add(pill);
    auto assist = kit.changing(tracks.assistTexts, 14 * s, QColor::fromRgbF(0.11f, 0.08f, 0.02f), at(16, 19 + e, 58, 20),
                               Qt::AlignHCenter, bold);
    assist->tracks.opacity = kit.anim(tracks.assistOn);
    root->add(assist);
    root->add(kit.wheel(38 * s, QPointF(105 * s, (30 + e) * s), ReadoutKit::white(0.79), ReadoutKit::roundWheel(car)));
    root->add(kit.changing(tracks.gearTexts, 30 * s, ReadoutKit::textWhite(), at(136, 12 + e, 30, 36), Qt::AlignHCenter, bold));

    // A group of two bars with their labels: the pedals, or the measured braking and speeding up.
    struct Bar {
        QString label;
        QColor fill;
        // A reference into `tracks`, not a copy, so a Bar must not outlive them.
        const std::vector<double>& values;
        double y;
    };
    // The group's layer covers the card from its origin, so at() gives the same places inside it
    // as on the card, and one opacity track can switch bars and labels together. Each label box,
    // 12 high and starting 3 below its bar, is roughly centred on the bar's 5 units.
    const auto group = [&](const Bar& upper, const Bar& lower, double barX, double barW, double labelX, double labelW,
                           double font) {
        auto layer = std::make_shared<Layer>();
        layer->setFrame(QRectF(QPointF(0, 0), bounds));
        for (const Bar* b : {&upper, &lower}) {
            layer->add(kit.bar(at(barX, b->y, barW, 5), b->fill, b->values));
            layer->add(ReadoutKit::still(b->label, font * s, ReadoutKit::dimWhite(), at(labelX, b->y - 3, labelW, 12),
                                         Qt::AlignLeft, bold));
        }
        return layer;
    };
    auto pedals = group({QStringLiteral("BRK"), ReadoutKit::red(), tracks.brakeLevels, 35 + e},
                        {QStringLiteral("ACC"), ReadoutKit::green(), tracks.pedalLevels, 20 + e}, 214, 46, 176, 34, 9);
    root->add(pedals);
    // The measured group is built only if trendOn is 1 at some key; otherwise the pedals keep no
    // opacity track. The groups overlap (bars from 207 to 261 and from 214 to 260), so each needs
    // its own track, trendOn or trendOff.
    if (std::find(tracks.trendOn.begin(), tracks.trendOn.end(), 1.0) != tracks.trendOn.end()) {
        pedals->tracks.opacity = kit.anim(tracks.trendOff);
        auto trend = group({QStringLiteral("BRAKE"), ReadoutKit::red(), tracks.decelLevels, 35 + e},
                           {QStringLiteral("ACCEL"), ReadoutKit::green(), tracks.accelLevels, 20 + e}, 207, 54, 167, 38, 8.5);
        trend->tracks.opacity = kit.anim(tracks.trendOn);
        root->add(trend);
    }
    // Fills units 9 to 25, the room made by e: the lowest item above it, the gear text, then
    // starts at 36.
    if (loc)
        root->add(kit.changing(tracks.places, 11 * s, ReadoutKit::dimWhite(), at(6, 9, 264, 16), Qt::AlignHCenter, regular));
    return root;
}
