// The annotation renderer: the geometry it places items by, what one moment draws (spans, fades,
// hidden and edited items, spotlight holes, the chevrons of the turn, zoom insets over their
// picture), and the pictures of every kind fading in and out.
#include "annotate/VellRender.h"

#include "kit/Theme.h"
#include "player/ChevronView.h"
#include "support/OutputDir.h"
#include "support/Pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <gtest/gtest.h>

namespace {
constexpr double kH = 938;

VellItem item(VellKind kind, double x, double y, double x2, double y2) {
    VellItem i;
    i.id = 1;
    i.kind = kind;
    i.x = x, i.y = y, i.x2 = x2, i.y2 = y2;
    i.bx = 1100, i.by = 250;
    i.from = 2, i.to = 4;
    return i;
}

// A road under a sky with a car on it, drawn at `scale` times the editor space.
QImage scene(double scale = 1) {
    QImage image(int(1448 * scale), int(kH * scale), QImage::Format_RGB32);
    QPainter p(&image);
    p.scale(scale, scale);
    QLinearGradient sky(0, 0, 0, 450);
    sky.setColorAt(0, QColor(70, 96, 128));
    sky.setColorAt(1, QColor(160, 170, 180));
    p.fillRect(QRectF(0, 0, 1448, 450), sky);
    p.fillRect(QRectF(0, 450, 1448, 488), QColor(58, 60, 62));
    p.setBrush(QColor(230, 220, 90));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 8; ++i) p.drawPolygon(QPolygonF({{714. - 2 - i, 470. + 60 * i}, {714. + 2 + i, 470. + 60 * i}, {714. + 4 + i, 500. + 60 * i}, {714. - 4 - i, 500. + 60 * i}}));
    p.setBrush(QColor(150, 30, 40));
    p.drawRoundedRect(QRectF(880, 470, 160, 90), 12, 12);
    p.setBrush(QColor(240, 240, 240));
    p.drawRect(QRectF(930, 530, 60, 18));  // a plate to zoom in on
    return image;
}

// One moment drawn over a transparent editor space at one pixel per unit.
QImage drawn(const VellRender::Moment& m, double height = kH) {
    QImage image(1448, int(height), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    VellRender::draw(p, m);
    return image;
}

VellRender::Moment at(std::vector<VellItem> items, double time, bool settled = true) {
    VellRender::Moment m;
    m.items = std::move(items);
    m.time = time;
    m.settled = settled;
    m.height = kH;
    return m;
}

int alpha(const QImage& image, double x, double y) { return qAlpha(image.pixel(int(x), int(y))); }

}  // namespace

TEST(VellRender, OpacityFadesInAndOutAtTheEndsOfTheSpan) {
    const VellItem i = item(VellKind::frame, 0, 0, 10, 10);
    const std::pair<double, double> cases[] = {{2, 0}, {2.125, 0.5}, {2.25, 1}, {3, 1}, {3.8, 1}, {3.9, 0.5}, {4, 0}, {5, 0}};
    for (const auto& [time, opacity] : cases) EXPECT_NEAR(VellRender::opacity(i, time, false, std::nullopt), opacity, 1e-9) << time;
    EXPECT_EQ(VellRender::opacity(i, 2, true, std::nullopt), 1);
    EXPECT_EQ(VellRender::opacity(i, 9, false, 1), 1);  // the item being edited
}

TEST(VellRender, PaletteBoxesAndZoomSources) {
    EXPECT_EQ(VellRender::color(0), Theme::accent);
    EXPECT_EQ(VellRender::color(1), Theme::fg);
    EXPECT_EQ(VellRender::color(6), QColor(0xD9, 0xA9, 0x3A));  // 6 wraps to amber
    EXPECT_EQ(VellRender::color(-1), Theme::rec);

    const VellRender::Box none = VellRender::box(item(VellKind::spot, 50, 60, 50, 60));
    EXPECT_EQ(none.c, QPointF(50, 60));
    EXPECT_EQ(none.rx, 12);
    EXPECT_EQ(none.ry, 10);

    struct Case {
        double w, h, sourceWidth;
        int times;
    };
    const Case cases[] = {{100, 40, 120, 3}, {0, 0, 2.4 * 10 * 360 / 230, 10}, {300, 40, 200, 2}};
    for (const Case& c : cases) {
        const QRectF source = VellRender::zoomSource(item(VellKind::zoom, 500, 400, 500 + c.w, 400 + c.h));
        EXPECT_NEAR(source.width(), c.sourceWidth, 1e-9) << c.w;
        EXPECT_NEAR(source.height(), c.sourceWidth * 230 / 360, 1e-9) << c.w;
        EXPECT_EQ(source.center(), QPointF(500 + c.w / 2, 400 + c.h / 2));
        EXPECT_EQ(int(std::round(360 / source.width())), c.times) << c.w;
    }
    EXPECT_NEAR(VellRender::zoomSource(item(VellKind::zoom, 0, 0, 100, 40)).height(), 76.67, 0.01);
}

TEST(VellRender, TagsAndCrops) {
    VellItem label = item(VellKind::label, 300, 400, 500, 500);
    label.text = "Cyclist";
    const QSizeF one = VellRender::labelSize(label);
    EXPECT_EQ(one.height(), 52);
    const double text = std::ceil(one.width() - 38);
    EXPECT_EQ(one.width(), text + 38);
    label.size = 2;
    EXPECT_EQ(VellRender::labelSize(label).height(), 104);
    label.size = 1;
    // Above the box's top-left corner, 10 clear of it; clamped inside the picture at the top.
    EXPECT_EQ(VellRender::tagRect(label, std::nullopt, kH)->topLeft(), QPointF(300, 400 - 52 - 10));
    label.y = 5;
    EXPECT_EQ(VellRender::tagRect(label, std::nullopt, kH)->top(), 10);
    EXPECT_EQ(VellRender::tagRect(label, QRectF(460.1875, 0, 527.625, kH), kH)->left(), 470.1875);

    VellItem arrow = item(VellKind::arrow, 700, 500, 900, 300);
    EXPECT_FALSE(VellRender::tagRect(arrow, std::nullopt, kH));  // no text, no tag
    arrow.text = "Here";
    const QSizeF tag = VellRender::labelSize(arrow);
    EXPECT_EQ(VellRender::tagRect(arrow, std::nullopt, kH)->topLeft(), QPointF(700 - tag.width(), 500 - 52));
    std::swap(arrow.x, arrow.x2);  // pointing left: the tag starts at the tail
    EXPECT_EQ(VellRender::tagRect(arrow, std::nullopt, kH)->topLeft(), QPointF(900, 500 - 52));
    EXPECT_FALSE(VellRender::tagRect(item(VellKind::frame, 0, 0, 9, 9), std::nullopt, kH));

    const QRectF crop(460.1875, 0, 527.625, kH);
    VellItem a = item(VellKind::arrow, 100, 10, 200, 10);
    VellItem z = item(VellKind::zoom, 0, 0, 10, 10);
    z.bx = 1400;
    const std::vector<VellItem> fitted = VellRender::fitted({a, z}, crop);
    EXPECT_EQ(fitted[0].x, 478.1875);
    EXPECT_EQ(fitted[0].x2, 200);  // only the tail moves
    EXPECT_EQ(fitted[1].bx, 789.8125);
    EXPECT_EQ(VellRender::fitted({z}, QRectF(0, 0, 300, kH))[0].bx, 198);  // too narrow: the lower limit wins
    EXPECT_EQ(VellRender::fitted({z}, std::nullopt)[0].bx, 1400);
}

TEST(VellRender, ItemsShowInTheirSpanUnlessHidden) {
    const VellItem frame = item(VellKind::frame, 400, 300, 600, 500);
    const QPointF bracket(400 - 10, 300 + 5);  // on the top-left bracket's upright
    for (const auto& [time, shown] : {std::pair(1.99, false), {2.0, true}, {4.0, true}, {4.01, false}})
        EXPECT_EQ(alpha(drawn(at({frame}, time)), bracket.x(), bracket.y()) > 200, shown) << time;

    VellRender::Moment editing = at({frame}, 9);
    editing.editing = 1;
    EXPECT_GT(alpha(drawn(editing), bracket.x(), bracket.y()), 200);  // outside its span while edited
    VellItem hidden = frame;
    hidden.hidden = true;
    editing.items = {hidden};
    EXPECT_TRUE(paintedBox(drawn(editing)).isEmpty());  // hidden: never, not even while edited

    // Fading in, a frame starts 28 outside its box and closes to 10 outside.
    const QImage half = drawn(at({frame}, 2.125, false));
    EXPECT_LT(paintedBox(half).left(), paintedBox(drawn(at({frame}, 3))).left() - 5);
}

TEST(VellRender, SpotlightsCutHolesInOneDarkening) {
    const VellItem spot = item(VellKind::spot, 500, 300, 600, 360);  // radii 57.5 x 34.5
    const QImage image = drawn(at({spot, item(VellKind::spot, 1000, 700, 1000, 700)}, 3));
    EXPECT_NEAR(alpha(image, 100, 100), 0.68 * 255, 2);  // darkened outside
    EXPECT_EQ(alpha(image, 550, 330), 0);
    EXPECT_EQ(alpha(image, 550 + 45, 330), 0);     // clear within 0.8 of the ellipse
    EXPECT_EQ(alpha(image, 550, 330 + 27), 0);
    EXPECT_NEAR(alpha(image, 550 + 59, 330), 0.68 * 255, 2);  // untouched past its edge
    EXPECT_GT(alpha(image, 550 + 52, 330), alpha(image, 550 + 47, 330));  // fading back in
    EXPECT_EQ(alpha(image, 1000, 700), 0);        // a 0 x 0 box: 13.8 x 11.5
    EXPECT_EQ(alpha(image, 1000 + 10, 700), 0);
    EXPECT_NEAR(alpha(image, 1000 + 15, 700), 0.68 * 255, 2);
}

TEST(VellRender, TheChevronsOfTheFirstTurnUnderwaySitInTheMiddleOfTheEditorSpace) {
    VellRender::Moment m = at({}, 10);
    m.turns = {{9, 11, -1}, {9.5, 12, 1}};
    const QImage both = drawn(m);
    const QRect left = paintedBox(both);
    ASSERT_FALSE(left.isEmpty());
    VellRender::Moment first = m, second = m;
    first.turns = {m.turns[0]};
    second.turns = {m.turns[1]};
    EXPECT_EQ(both, drawn(first));  // only the first turn's set: the left one
    EXPECT_NE(both, drawn(second));
    m.height = 1086;
    const QRect taller = paintedBox(drawn(m, 1086));
    EXPECT_EQ(taller.top() - left.top(), 74);
    m.turns = {{11, 12, -1}};
    EXPECT_TRUE(paintedBox(drawn(m, 1086)).isEmpty());
}

TEST(VellRender, AZoomInsetMagnifiesItsPictureAndStaysBlackWhereThereIsNone) {
    VellItem zoom = item(VellKind::zoom, 930, 530, 990, 548);  // the plate
    zoom.bx = 1100, zoom.by = 250;
    VellRender::Moment m = at({zoom}, 3);
    const QPointF inside(1100 + 60, 250 + 40);
    EXPECT_EQ(drawn(m).pixel(int(inside.x()), int(inside.y())), qRgba(0, 0, 0, 255));  // no picture: black
    m.frame = scene(2);  // a picture of twice the editor's width
    const QColor shown = drawn(m).pixelColor(int(1100), int(250));
    EXPECT_TRUE(near(shown, QColor(240, 240, 240), 8)) << shown.name().toStdString();  // the plate, magnified
    // A source half outside the picture leaves that half of the inset black.
    VellItem edge = item(VellKind::zoom, 1440, 100, 1448, 110);
    edge.bx = 1000, edge.by = 500;
    m.items = {edge};
    const QImage image = drawn(m);
    EXPECT_EQ(image.pixel(1000 + 150, 500), qRgba(0, 0, 0, 255));
    EXPECT_NE(image.pixel(1000 - 150, 500), qRgba(0, 0, 0, 255));
}

TEST(VellRenderPictures, EveryKindFadingInAndOut) {
    VellItem arrow = item(VellKind::arrow, 300, 720, 860, 540);
    arrow.text = "Cut in";
    VellItem frame = item(VellKind::frame, 870, 460, 1050, 570);
    frame.color = 2;
    VellItem label = item(VellKind::label, 1080, 600, 1300, 700);
    label.text = "Cyclist";
    VellItem empty = item(VellKind::label, 120, 200, 320, 300);
    empty.color = 3;
    VellItem spot = item(VellKind::spot, 860, 450, 1060, 580);
    VellItem zoom = item(VellKind::zoom, 930, 530, 990, 548);
    zoom.bx = 1150, zoom.by = 250;
    VellItem chev = item(VellKind::chev, 0, 0, 0, 0);
    chev.dir = 1;
    const std::vector<std::pair<QString, std::vector<VellItem>>> kinds{
        {"arrow", {arrow}}, {"frame", {frame}}, {"label", {label, empty}}, {"spot", {spot}},
        {"zoom", {zoom}},   {"chev", {chev}},   {"all", {spot, frame, arrow, label, zoom}}};
    // Fading in, in, in full, out, out, and settled.
    const std::pair<double, bool> moments[] = {{2.06, false}, {2.125, false}, {3.1, false}, {3.9, false}, {3.97, false}, {2, true}};
    const QImage background = scene();
    const QImage frameGrab = scene(2);
    for (const auto& [name, items] : kinds) {
        QImage sheet(3 * 724, 2 * 469, QImage::Format_RGB32);
        QPainter p(&sheet);
        for (int i = 0; i < 6; ++i) {
            p.save();
            p.translate(724 * (i % 3), 469 * (i / 3));
            p.scale(0.5, 0.5);
            p.drawImage(0, 0, background);
            VellRender::Moment m = at(items, moments[i].first, moments[i].second);
            m.frame = frameGrab;
            m.px = 0.5;
            m.turns = name == "chev" ? std::vector<Turn>{} : std::vector<Turn>{{0, 1, -1}};
            VellRender::draw(p, m);
            p.restore();
        }
        p.end();
        ASSERT_TRUE(sheet.save(testOutputDir() + "/vell-" + name + ".png")) << name.toStdString();
    }
    // Everything settled at full size, over the picture the inset magnifies.
    QImage full = background.copy();
    QPainter whole(&full);
    VellRender::Moment all = at(kinds.back().second, 3);
    all.frame = frameGrab;
    VellRender::draw(whole, all);
    whole.end();
    ASSERT_TRUE(full.save(testOutputDir() + "/vell-settled.png"));
    // The turn chevrons of the moment under the items.
    QImage turn = background.copy();
    QPainter p(&turn);
    VellRender::Moment m = at({frame}, 0.3, false);
    m.turns = {{0, 1, -1}};
    VellRender::draw(p, m);
    p.end();
    ASSERT_TRUE(turn.scaled(724, 469, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(testOutputDir() + "/vell-turn.png"));
}
