/*
 * Checks how the frost amount of a glass plate maps to two opacities, and that the painted plate
 * hides more of the scene as the amount grows.
 */
#include "KitFixture.h"

#include "kit/GlassPlate.h"

using GlassPlateTest = KitTest;

TEST_F(GlassPlateTest, MaterialAndVeilFollowTheAmount) {
    struct Case { qreal amount, plate, veil; };
    // The plate starts at 0.3, rises by 1.12 per unit and is full at 0.625. The veil is still 0 at
    // 0.5, then rises by 0.9 per unit: 0.125 * 0.9 = 0.1125.
    for (const Case& c : {Case{0, 0.3, 0}, Case{0.2, 0.524, 0}, Case{0.35, 0.692, 0}, Case{0.5, 0.86, 0},
                          Case{0.625, 1, 0.1125}, Case{1, 1, 0.45}}) {
        EXPECT_NEAR(GlassPlate::plateOpacity(c.amount), c.plate, 1e-9) << c.amount;
        EXPECT_NEAR(GlassPlate::veilOpacity(c.amount), c.veil, 1e-9) << c.amount;
    }
    // More frost shows less of the scene: the accent pool at the top right fades.
    Host host({400, 300});
    auto* plate = host.add(new GlassPlate, QRect(0, 0, 400, 300));
    const auto pool = [&](qreal amount) {
        plate->setAmount(amount);
        return shot(plate).pixelColor(328, 36);
    };
    const QColor clear = pool(0), frosted = pool(1);
    EXPECT_GT(clear.blue() - clear.red(), frosted.blue() - frosted.red() + 20);
    EXPECT_EQ(frosted.alpha(), 255);
}
