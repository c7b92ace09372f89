// The layer tree: tracks over time, painting in y-up output pixels into pictures and widgets, the
// pixels a layer covers, and overlays repainted only when a track changes value.
#include "layers/LayerFrames.h"
#include "support/OutputDir.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

namespace {

// Makes a plain filled rectangle, given in the parent's coordinates with y upwards. It is a shared
// pointer because layers hold their sublayers that way, and a test can keep its own handle for
// setting tracks.
std::shared_ptr<Layer> box(QRectF frame, QColor colour) {
    auto layer = std::make_shared<Layer>();
    layer->setFrame(frame);
    layer->background = colour;
    return layer;
}

// Paints the tree as it stands at time t. The picture starts fully transparent, so an alpha of 0
// in a test means that nothing was drawn there. The height is passed along so that drawing can
// turn y-up coordinates into image rows. The painter is ended before the image is converted.
QImage painted(const Layer& root, double t, QSize size = {100, 50}) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Layer::draw(painter, root, t, size.height());
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The pixel at (x, y) of output pixels with y upwards, in a picture `height` high.
QColor up(const QImage& image, int x, int y) { return image.pixelColor(x, image.height() - 1 - y); }

}  // namespace

TEST(Track, HoldsBlendsAndSteps) {
    const Track<double> discrete({1, 2, 4}, {10, 20, 40});
    const Track<double> linear({1, 2, 4}, {10, 20, 40}, Track<double>::Mode::linear);
    // Keyed times are fractions of the duration given last, so 0.5 of 10 puts the second key at 5
    // seconds.
    const Track<double> keyed = Track<double>::keyed({0, 0.5}, {1, 2}, 10);
    struct Case {
        double t, discrete, linear, keyed;
    };
    // Before the first key the first value holds, and after the last key the last one. At 3,
    // halfway between the keys at 2 and 4, the linear track gives 20 + 0.5 * 20 = 30 while the
    // discrete one still holds 20. A key's value applies from its exact time on: the keyed track
    // is 1 at 4.99 and 2 at 5.
    for (const Case c : {Case{0, 10, 10, 1}, {1, 10, 10, 1}, {1.5, 10, 15, 1}, {2, 20, 20, 1}, {3, 20, 30, 1},
                         {4.99, 40, 40, 1}, {5, 40, 40, 2}, {100, 40, 40, 2}}) {
        EXPECT_DOUBLE_EQ(discrete.at(c.t, -1), c.discrete) << c.t;
        EXPECT_DOUBLE_EQ(linear.at(c.t, -1), c.linear) << c.t;
        EXPECT_DOUBLE_EQ(keyed.at(c.t, -1), c.keyed) << c.t;
    }
    // The second argument is returned only when the track has no keys, so the -1 above never shows
    // up.
    EXPECT_DOUBLE_EQ(Track<double>().at(3, 7), 7);
    // Keys beyond the shorter list are dropped.
    EXPECT_DOUBLE_EQ(Track<double>({0, 1, 2}, {5, 6}).at(9, 0), 6);
    const Track<QColor> fade({0, 1}, {QColor(0, 0, 0, 0), QColor(200, 100, 0, 255)}, Track<QColor>::Mode::linear);
    // Each channel is blended on its own, alpha included: halfway, red is 100 and alpha 127.5,
    // which rounds to 128. The colour is not weighted by its alpha.
    EXPECT_TRUE(near(fade.at(0.5, Qt::white), QColor(100, 50, 0, 128), 1));
}

TEST(Track, StateChangesOnlyWithTheValue) {
    // Equal neighbouring values are one run; a blend moves the state every instant.
    const Track<double> steps({0, 1, 2, 3}, {5, 5, 6, 6});
    // The keys at 0 and 1 both hold 5, so passing the second one is no change; the value 6 starts
    // a new run at 2.
    EXPECT_EQ(steps.stateAt(0.5), steps.stateAt(1.5));
    EXPECT_NE(steps.stateAt(1.5), steps.stateAt(2.5));
    EXPECT_EQ(steps.stateAt(2.5), steps.stateAt(30));
    const Track<double> ramp({0, 1, 2}, {0, 1, 1}, Track<double>::Mode::linear);
    EXPECT_NE(ramp.stateAt(0.25), ramp.stateAt(0.5));
    // Even in linear mode the stretch from 1 to 2 runs between equal values, so the state stays
    // put there.
    EXPECT_EQ(ramp.stateAt(1.2), ramp.stateAt(1.8));
    // Pictures are one value when they share their data.
    QImage a(2, 2, QImage::Format_ARGB32), b(2, 2, QImage::Format_ARGB32);
    // Copies of a QImage share their data, so the two entries of a count as one value, while b has
    // data of its own. The pixels are never filled, because only identity is compared.
    const Track<QImage> pictures({0, 1, 2}, {a, a, b}, Track<QImage>::Mode::linear);
    EXPECT_EQ(pictures.stateAt(0.2), pictures.stateAt(1.7));
    EXPECT_NE(pictures.stateAt(1.7), pictures.stateAt(2.1));
    // Pictures are not blended even in linear mode: between a and b the track still gives a
    // itself.
    EXPECT_EQ(pictures.at(1.5, QImage()).cacheKey(), a.cacheKey());
}

TEST(Layer, PaintsInUpwardPixelsWithPicturesUpright) {
    Layer root;
    root.setFrame({0, 0, 100, 50});
    root.add(box({10, 5, 20, 10}, Qt::red));
    // A picture red above blue shows red above blue.
    QImage picture(4, 2, QImage::Format_ARGB32);
    for (int x = 0; x < 4; ++x) {
        picture.setPixelColor(x, 0, Qt::red);
        picture.setPixelColor(x, 1, Qt::blue);
    }
    auto shown = std::make_shared<Layer>();
    shown->setFrame({50, 10, 40, 20});
    shown->contents = picture;
    root.add(shown);
    const QImage image = painted(root, 0);
    // The red box covers y 5 to 15 counted from the bottom, so row 10 is inside and row 17 is
    // above it.
    EXPECT_EQ(up(image, 20, 10), QColor(Qt::red));
    EXPECT_EQ(up(image, 20, 17).alpha(), 0);
    EXPECT_EQ(up(image, 8, 10).alpha(), 0);
    // The picture is stretched over y 10 to 30. Its first row, the red one, must fill the upper
    // half, so 27 is red and 12 is blue.
    EXPECT_EQ(up(image, 70, 27), QColor(Qt::red));
    EXPECT_EQ(up(image, 70, 12), QColor(Qt::blue));
    // The transform turns y over within 50 rows. The two sublayers together span x 10 to 90 and y
    // 5 to 30 upwards, which becomes 20 to 45 downwards. The root paints nothing itself, so its
    // own frame does not count.
    EXPECT_EQ(root.coverage(0, QTransform(1, 0, 0, -1, 0, 50)), QRectF(10, 20, 80, 25));
}

TEST(Layer, TracksMoveOpacityScaleAndRotationAboutTheAnchor) {
    Layer root;
    root.setFrame({0, 0, 100, 50});
    // A bar growing from its left edge, as a level bar's fill does.
    auto fill = std::make_shared<Layer>();
    fill->anchor = {0, 0.5};
    fill->setFrame({10, 20, 80, 10});
    fill->background = Qt::green;
    // Tracks hold by default, so at 0.5 the scale is still 0.25 and the bar covers 80 * 0.25 = 20
    // pixels, from 10 to 30. With the anchor on the left edge, x = 10 stays where it is.
    fill->tracks.scaleX = Track<double>({0, 1}, {0.25, 1});
    root.add(fill);
    // A bar standing up after a quarter turn about its centre.
    auto turning = box({40, 0, 20, 4}, Qt::white);
    // Angles are in radians. The bar's centre is (50, 2), so after a quarter turn it covers x 48
    // to 52 and y up to 12: (50, 10) is painted and (42, 2) is clear again.
    turning->tracks.rotation = Track<double>({0, 1}, {0, std::numbers::pi / 2});
    turning->tracks.opacity = Track<double>({0, 1, 2}, {1, 1, 0});
    root.add(turning);

    const QImage early = painted(root, 0.5);
    EXPECT_EQ(up(early, 25, 25), QColor(Qt::green));
    EXPECT_EQ(up(early, 35, 25).alpha(), 0);
    EXPECT_EQ(up(early, 42, 2), QColor(Qt::white));
    const QImage late = painted(root, 1.5);
    EXPECT_EQ(up(late, 85, 25), QColor(Qt::green));
    EXPECT_EQ(up(late, 42, 2).alpha(), 0);
    EXPECT_EQ(up(late, 50, 10), QColor(Qt::white));
    const QImage gone = painted(root, 2.5);
    EXPECT_EQ(up(gone, 50, 10).alpha(), 0);
    // At zero opacity the layer reports no coverage at all, not just an invisible picture.
    EXPECT_TRUE(turning->coverage(2.5, QTransform()).isEmpty());
}

TEST(Layer, CornersBordersShapesGradientsAndMasks) {
    Layer root;
    root.setFrame({0, 0, 200, 100});
    auto rounded = box({10, 10, 80, 80}, Qt::blue);
    rounded->cornerRadius = 20;
    rounded->borderWidth = 4;
    rounded->borderColor = Qt::yellow;
    rounded->masksToBounds = true;
    // The child's position counts from its parent's corner at (10, 10), so it would reach from -10
    // to 30 in the output. Its corner at (11, 11) must vanish, since that pixel lies outside the
    // arc of radius 20 around (30, 30), while (25, 25) stays red.
    rounded->add(box({-20, -20, 40, 40}, Qt::red));  // clipped to the rounded bounds
    root.add(rounded);

    auto gradient = std::make_shared<Layer>();
    gradient->setFrame({110, 10, 40, 80});
    gradient->gradient.colors = {Qt::black, Qt::white};
    gradient->gradient.locations = {0, 1};
    // Only the triangle of the mask shows the gradient.
    auto triangle = std::make_shared<Layer>();
    triangle->setFrame({0, 0, 40, 80});
    triangle->shape.path.moveTo(0, 0);
    triangle->shape.path.lineTo(40, 0);
    triangle->shape.path.lineTo(0, 80);
    triangle->shape.path.closeSubpath();
    gradient->mask = triangle;
    root.add(gradient);

    auto ring = std::make_shared<Layer>();
    ring->setFrame({160, 40, 30, 30});
    ring->shape.path.addEllipse(QRectF(5, 5, 20, 20));
    ring->shape.fill = Qt::transparent;
    ring->shape.stroke = Qt::magenta;
    ring->shape.lineWidth = 4;
    root.add(ring);

    const QImage image = painted(root, 0, {200, 100});
    image.save(testOutputDir() + "/layers-kinds.png");
    EXPECT_EQ(up(image, 11, 11).alpha(), 0);          // outside the rounded corner
    EXPECT_TRUE(near(up(image, 25, 25), Qt::red));    // the sublayer inside the clip
    EXPECT_TRUE(near(up(image, 60, 60), Qt::blue));
    EXPECT_TRUE(near(up(image, 88, 50), Qt::yellow)); // the border, inside the bounds
    EXPECT_EQ(up(image, 92, 50).alpha(), 0);
    // The gradient runs black at the bottom to white at the top, cut by the triangle.
    EXPECT_LT(up(image, 112, 12).red(), 30);
    // This point is (2, 70) inside the layer, where the slanted side of the triangle is at x = 5,
    // so it is just inside. The gradient has run 70 of its 80 pixels there, about 223 of 255. The
    // next point, (35, 70), is beyond the slant.
    EXPECT_GT(up(image, 112, 80).red(), 200);
    EXPECT_EQ(up(image, 145, 80).alpha(), 0);
    // The ring's centre is (175, 55) and its stroke lies between radius 8 and 12, so this pixel is
    // on the outermost rim. Smoothing softens it, hence the wide tolerance.
    EXPECT_TRUE(near(up(image, 175, 43), Qt::magenta, 40));
    EXPECT_EQ(up(image, 175, 55).alpha(), 0);  // the ring's hole
}

TEST(Layer, AGradientCutByAShapePaintsAsThroughAPictureMask) {
    // Filled (a triangle) and stroked (an open line), as the burned-in path is.
    for (const bool stroked : {false, true}) {
        // Builds the same gradient and mask each time. The added sublayer paints nothing, so both
        // variants must look alike, whichever way they are drawn.
        const auto ramp = [stroked](bool throughPictures) {
            auto gradient = std::make_shared<Layer>();
            gradient->setFrame({0, 0, 100, 50});
            gradient->gradient.colors = {QColor(255, 0, 0, 40), QColor(0, 0, 255, 255)};
            gradient->gradient.startY = 0.9;
            gradient->gradient.endY = 0.1;
            auto mask = std::make_shared<Layer>();
            mask->setFrame({0, 0, 100, 50});
            mask->shape.path.moveTo(10, 5);
            mask->shape.path.lineTo(90, 10);
            mask->shape.path.lineTo(40, 45);
            if (stroked) {
                mask->shape.fill = Qt::transparent;
                mask->shape.stroke = Qt::black;
                mask->shape.lineWidth = 3;
            } else {
                mask->shape.path.closeSubpath();
            }
            gradient->mask = mask;
            if (throughPictures) gradient->add(std::make_shared<Layer>());  // draws nothing
            return gradient;
        };
        const QImage fast = painted(*ramp(false), 0), general = painted(*ramp(true), 0);
        // Edge pixels may be smoothed a little differently, so each channel may differ by 8, and
        // up to two of the 5000 pixels by more.
        int differing = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x) differing += near(fast.pixelColor(x, y), general.pixelColor(x, y), 8) ? 0 : 1;
        EXPECT_LT(differing, 3) << stroked;
        // Two blank pictures would agree as well, so one point that must be painted is checked
        // too. The first side runs from (10, 5) to (90, 10) and passes x = 50 at y = 7.5, inside
        // row 7.
        const QPoint inside = stroked ? QPoint(50, 7) : QPoint(45, 20);  // on the line, in the triangle
        EXPECT_GT(up(fast, inside.x(), inside.y()).alpha(), 100) << stroked;
    }
}

TEST(LayerFrames, RepaintsAnOverlayOnlyWhenATrackChanges) {
    auto still = box({60, 5, 30, 10}, Qt::white);
    auto stepping = box({5, 20, 20, 20}, Qt::red);
    QImage one(2, 2, QImage::Format_ARGB32), two(2, 2, QImage::Format_ARGB32);
    one.fill(Qt::green);
    two.fill(Qt::blue);
    // Four keys but only two runs: one holds until 0.2 and two from there on. Passing the key at
    // 0.1 must not cause a repaint.
    stepping->tracks.contents = Track<QImage>({0, 0.1, 0.2, 0.3}, {one, one, two, two});
    auto fading = box({40, 30, 10, 10}, Qt::yellow);
    fading->tracks.opacity = Track<double>({0, 1}, {1, 0}, Track<double>::Mode::linear);
    LayerFrames frames({still, stepping, fading}, {100, 50});

    const auto first = frames.at(0);
    ASSERT_EQ(first.size(), 3u);
    // In device pixels, y downwards, with a pixel to spare around each.
    EXPECT_EQ(QRect(first[0].at, first[0].image.size()), QRect(59, 34, 32, 12));
    // The box reaches up to y = 40, which is row 10 from the top of 50. The spare pixel on each
    // side gives (4, 9) and a size of 22.
    EXPECT_EQ(QRect(first[1].at, first[1].image.size()), QRect(4, 9, 22, 22));
    const auto same = frames.at(0.15);
    // Equal cache keys mean that the very same picture was handed out again, not an equal one
    // painted anew.
    EXPECT_EQ(same[0].image.cacheKey(), first[0].image.cacheKey());
    EXPECT_EQ(same[1].image.cacheKey(), first[1].image.cacheKey());
    EXPECT_NE(same[2].image.cacheKey(), first[2].image.cacheKey());  // the fade moved
    const auto stepped = frames.at(0.25);
    EXPECT_EQ(stepped[0].image.cacheKey(), first[0].image.cacheKey());
    EXPECT_NE(stepped[1].image.cacheKey(), first[1].image.cacheKey());
    EXPECT_TRUE(near(stepped[1].image.pixelColor(10, 10), Qt::blue));
    // Faded out, the overlay gives no patch; going back finds the earlier picture.
    EXPECT_EQ(frames.at(1.5).size(), 2u);
    // The patches keep the order of the layers, and the one that drops out is the last, so index 1
    // is still the stepping box.
    EXPECT_EQ(frames.at(0.05)[1].image.cacheKey(), first[1].image.cacheKey());
}

TEST(LayerFrames, ContentsMadeWhenPaintedAreMadeAgainOnlyWithTheirState) {
    // A picture per half second, made when asked; green before 1 s, blue after.
    std::atomic<int> made{0};
    auto layer = std::make_shared<Layer>();
    layer->setFrame({10, 10, 20, 20});
    // The first function makes the picture for a time, the second gives the state that decides
    // whether a new one is needed. Here 0.1 and 0.4 both give state 0 and share a picture; 1.2
    // gives state 2. State 1 is never asked for, so two pictures are made in all.
    layer->madeContents = {[&](double t) {
                               ++made;
                               QImage picture(4, 4, QImage::Format_ARGB32_Premultiplied);
                               picture.fill(t < 1 ? Qt::green : Qt::blue);
                               return picture;
                           },
                           [](double t) { return std::floor(t * 2); }};
    LayerFrames frames({layer}, {100, 50});
    const auto first = frames.at(0.1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(QRect(first[0].at, first[0].image.size()), QRect(9, 19, 22, 22));
    EXPECT_TRUE(near(first[0].image.pixelColor(11, 11), Qt::green));
    EXPECT_EQ(frames.at(0.4)[0].image.cacheKey(), first[0].image.cacheKey());
    EXPECT_EQ(made.load(), 1);
    EXPECT_TRUE(near(frames.at(1.2)[0].image.pixelColor(11, 11), Qt::blue));
    EXPECT_EQ(made.load(), 2);
}

TEST(LayerFrames, WorkersAskingAtOnceShareEachStatesPicture) {
    auto stepping = box({5, 5, 40, 40}, Qt::red);
    std::vector<double> times;
    std::vector<double> values;
    for (int i = 0; i < 4; ++i) {
        times.push_back(i);
        // The opacities are 0.25, 0.5, 0.75 and 1. Each is a state of its own, and none is 0,
        // which would leave no patch and make front() below invalid.
        values.push_back(0.25 * (i + 1));
    }
    stepping->tracks.opacity = Track<double>(times, values);
    LayerFrames frames({stepping}, {100, 50});
    // The outer vector gets its full size before the threads start, and each worker appends only
    // to its own entry, so the test needs no lock of its own.
    std::vector<std::vector<qint64>> keys(8);
    std::vector<std::thread> workers;
    for (size_t w = 0; w < keys.size(); ++w)
        workers.emplace_back([&, w] {
            // The half keeps each time well inside the run of key i, away from the steps.
            for (int i = 0; i < 4; ++i) keys[w].push_back(frames.at(i + 0.5).front().image.cacheKey());
        });
    // The keys may be read only once every worker has finished, and a thread still joinable when
    // destroyed would end the program.
    for (auto& worker : workers) worker.join();
    // Matching lists mean that all eight workers got the same picture for a state, even when they
    // asked for it at the same moment.
    for (const auto& k : keys) EXPECT_EQ(k, keys.front());
}

TEST(Layer, DrawsIntoAWidget) {
    struct Preview : QWidget {
        Layer root;
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            painter.fillRect(rect(), Qt::black);
            // The widget's height takes the place of the picture's, so y = 0 of the layers is the
            // bottom edge. The cyan box, 10 high, fills widget rows 40 to 49.
            Layer::draw(painter, root, 0, height());
        }
    } preview;
    preview.resize(100, 50);
    preview.root.setFrame({0, 0, 100, 50});
    preview.root.add(box({0, 0, 50, 10}, Qt::cyan));
    const QImage image = shot(&preview);
    EXPECT_TRUE(pixelIs(image, 10, 45, Qt::cyan));
    EXPECT_TRUE(pixelIs(image, 10, 5, Qt::black));
    EXPECT_TRUE(pixelIs(image, 60, 45, Qt::black));
}
