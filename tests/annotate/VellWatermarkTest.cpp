// The watermark: where a logo and a text go in each corner and at each picture height, what a
// logo's bytes read as, and pictures of each mode in each corner.
#include "annotate/VellRender.h"

#include "support/OutputDir.h"
#include "support/Pictures.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {
// The ground is opaque right to the edges, so the painted box of a drawn logo is the logo's whole
// rectangle. The disc takes both its sides from the height and stays round: at 400 x 200 it spans
// x 40 to 180, and the bar 180 to 360, which leaves the corners plain for sampling.
QImage logo(QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(76, 195, 217));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(14, 20, 24));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(size.width() * 0.1, size.height() * 0.15, size.height() * 0.7, size.height() * 0.7));
    p.fillRect(QRectF(size.width() * 0.45, size.height() * 0.35, size.width() * 0.45, size.height() * 0.3), QColor(228, 233, 236));
    return image;
}

// A format Qt has no writer for leaves the bytes empty, because the result of the save isn't
// looked at; callers with an optional format ask for support first.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// On the default transparent ground nothing but the watermark has alpha, so paintedBox measures
// the mark itself. The pictures pass an opaque ground instead. A null `picture` stands for a mark
// without a usable logo.
QImage marked(QSize size, const VellMark& mark, const QImage& picture, QColor ground = Qt::transparent) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    QPainter p(&image);
    VellRender::watermark(p, mark, QSizeF(size), picture);
    return image;
}

}  // namespace

TEST(VellWatermark, LogosSitInTheirCornerScaledWithThePicture) {
    const QImage wide = logo({400, 200});
    struct Case {
        QSize picture;
        QString corner;
        double size;
        QRectF rect;
    };
    // At 1080 high the margin is 28 and the logo 150 wide, its height following its 2:1 shape:
    // "br" gives 1920 - 28 - 150 = 1742 and 1080 - 28 - 75 = 977. Size 6 would be 900 wide, so the
    // limit of 0.4 x 1920 = 768 holds. At 2160 high everything doubles; at 720 the factor stops at
    // 0.7, where 720 / 1080 would give 0.667.
    const Case cases[] = {
        {{1920, 1080}, "br", 1, {1742, 977, 150, 75}},
        {{1920, 1080}, "tl", 1, {28, 28, 150, 75}},
        {{1920, 1080}, "tr", 1, {1742, 28, 150, 75}},
        {{1920, 1080}, "bl", 1, {28, 977, 150, 75}},
        {{1920, 1080}, "xl", 1, {28, 977, 150, 75}},  // read by the first and last letters
        {{1920, 1080}, "", 1, {1742, 977, 150, 75}},
        {{1920, 1080}, "br", 6, {1920 - 28 - 768, 1080 - 28 - 384, 768, 384}},  // 0.4 of the width at most
        {{1280, 720}, "br", 1, {1280 - 19.6 - 105, 720 - 19.6 - 52.5, 105, 52.5}},  // 0.7, not 0.667
        {{3840, 2160}, "tl", 1, {56, 56, 300, 150}},
    };
    for (const Case& c : cases) {
        VellMark mark;
        mark.mode = "img";
        mark.corner = c.corner;
        mark.size = c.size;
        mark.strength = 1;
        const QRect box = paintedBox(marked(c.picture, mark, wide));
        // Expected rectangles can end on fractions, as 1280 - 19.6 - 105 = 1155.4 does, so they
        // are widened to whole pixels and each side may differ by one.
        const QRect expected = c.rect.toAlignedRect();
        EXPECT_LE(std::abs(box.left() - expected.left()), 1) << c.corner.toStdString() << " " << c.picture.height();
        EXPECT_LE(std::abs(box.top() - expected.top()), 1) << c.corner.toStdString() << " " << c.picture.height();
        EXPECT_LE(std::abs(box.width() - expected.width()), 1) << c.corner.toStdString() << " " << c.size;
        EXPECT_LE(std::abs(box.height() - expected.height()), 1) << c.corner.toStdString() << " " << c.size;
    }
    // Drawn at its strength.
    VellMark faint;
    faint.mode = "img";
    faint.strength = 0.25;
    // The sampled point lies near the logo's top right, on plain ground clear of the disc and the
    // bar, so its alpha is the strength alone: 0.25 x 255 is about 64.
    EXPECT_NEAR(qAlpha(marked({1920, 1080}, faint, wide).pixel(1742 + 140, 977 + 5)), 64, 2);
}

TEST(VellWatermark, ATextTooWideIsFittedBetweenTheMargins) {
    VellMark mark;
    mark.mode = "text";
    mark.corner = "tl";
    const QRect box = paintedBox(marked({1920, 1080}, mark, QImage()));
    EXPECT_NEAR(box.left(), 28, 6);  // the glyphs' side bearing and the shadow blur
    EXPECT_NEAR(box.top(), 28, 12);
    // 96 characters at three times the size can't fit in the 1920 - 2 x 28 = 1864 between the
    // margins.
    mark.text = QString("@a-very-long-handle-that-goes-on").repeated(3);
    mark.size = 3;
    const QRect fitted = paintedBox(marked({1920, 1080}, mark, QImage()));
    EXPECT_GE(fitted.left(), 28 - 6);
    EXPECT_LE(fitted.right(), 1920 - 28 + 6);
    // The lower bound catches a text shrunk further than it needs: at least 1824 of the 1864 must
    // be used.
    EXPECT_GT(fitted.width(), 1920 - 2 * 28 - 40);  // spans the width between them
    mark.corner = "br";
    const QRect corner = paintedBox(marked({1920, 1080}, mark, QImage()));
    EXPECT_LE(corner.right(), 1920 - 28 + 6);
    EXPECT_LE(corner.bottom(), 1080 - 28 + 6);
}

TEST(VellWatermark, OtherwiseTheProductMarkInItsOwnCorner) {
    VellMark app;
    app.corner = "tl";  // the product mark keeps its own corner, scale and opacity
    VellMark noLogo = app;
    noLogo.mode = "img";
    VellMark noText = app;
    noText.mode = "text";
    noText.text.clear();
    VellMark odd = app;
    odd.mode = "sticker";
    // Four ways to the same mark: the default mode, a logo mode with a null picture, a text mode
    // with an empty text, and a mode that isn't known. Each must match the default's picture pixel
    // for pixel.
    for (const VellMark& mark : {app, noLogo, noText, odd}) {
        const QImage image = marked({1920, 1080}, mark, QImage());
        const QRect box = paintedBox(image, 2);
        EXPECT_NEAR(box.right(), 1920 - 28, 3) << mark.mode.toStdString();
        EXPECT_NEAR(box.bottom(), 1080 - 28, 4) << mark.mode.toStdString();
        EXPECT_LT(box.top(), 1080 - 28 - 30) << mark.mode.toStdString();
        EXPECT_EQ(image, marked({1920, 1080}, app, QImage())) << mark.mode.toStdString();
    }
    const QRect small = paintedBox(marked({1280, 720}, app, QImage()), 2);
    EXPECT_NEAR(small.right(), 1280 - 19.6, 5);  // at 0.7 below 756 high: 19.6 in, less the name's side bearing
    EXPECT_NEAR(small.bottom(), 720 - 19.6, 4);
}

TEST(VellWatermark, LogoBytesReadAsImagesWithinTheirLimits) {
    const QImage picture = logo({64, 32});
    for (const char* format : {"png", "jpg", "tiff"}) {
        // Some formats, TIFF among them, come from optional Qt plugins, so a missing writer skips
        // the format and doesn't fail the test.
        if (!QImageWriter::supportedImageFormats().contains(format)) continue;
        const std::optional<QImage> read = VellRender::cg(encoded(picture, format));
        ASSERT_TRUE(read) << format;
        // Only the size is compared, since JPEG doesn't give back the exact pixels.
        EXPECT_EQ(read->size(), picture.size()) << format;
    }
    EXPECT_FALSE(VellRender::cg(std::nullopt));
    EXPECT_FALSE(VellRender::cg(QByteArray()));
    EXPECT_FALSE(VellRender::cg(QByteArray("not an image at all")));
    // A JPEG whose header claims 60000 x 60000 pixels passes Qt's allocation limit: not read.
    QByteArray huge = encoded(picture, "jpg");
    // FF C0 opens the baseline frame header: two bytes of marker, two of length, one of precision,
    // then height at 5 and width at 7, high byte first. The assertion below keeps a failed search,
    // -1, from being used as an offset.
    const qsizetype frame = huge.indexOf("\xFF\xC0");
    ASSERT_GT(frame, 0);
    for (int i : {5, 7}) {  // height, then width, after the length and the precision
        // 0xEA60 is 60000; at four bytes a pixel the claimed picture would need 14.4 GB.
        huge[frame + i] = char(0xEA);
        huge[frame + i + 1] = char(0x60);
    }
    EXPECT_FALSE(VellRender::cg(huge));

    // Files: a regular file up to 10 MB that reads as an image.
    QTemporaryDir folder;
    // The file is closed as the lambda returns, so its bytes are on disk before readLogo opens the
    // path.
    const auto file = [&](const QString& name, const QByteArray& bytes) {
        QFile f(folder.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    const QByteArray png = encoded(picture, "png");
    // The answer is the file's own bytes, not an image encoded again.
    EXPECT_EQ(VellRender::readLogo(file("logo.png", png)), png);
    EXPECT_FALSE(VellRender::readLogo(file("notes.png", "text")));
    // The file still begins with a whole PNG, so it is the length, 10 << 20 bytes and the PNG's
    // own, that rules it out.
    EXPECT_FALSE(VellRender::readLogo(file("big.png", png + QByteArray(10 << 20, '\0'))));
    EXPECT_FALSE(VellRender::readLogo(folder.path()));
    EXPECT_FALSE(VellRender::readLogo(folder.filePath("missing.png")));
}

// Only the saving is asserted here; the sheets are for looking at. Each holds four 1920 x 1080
// frames at half size, the corners placed as they lie in a picture.
TEST(VellWatermarkPictures, EachModeInEachCorner) {
    const QByteArray bytes = encoded(logo({400, 200}), "png");
    const QImage picture = *VellRender::cg(bytes);
    for (const QString mode : {"app", "text", "img"}) {
        QImage sheet(2 * 960, 2 * 540, QImage::Format_RGB32);
        QPainter p(&sheet);
        int i = 0;
        for (const QString corner : {"tl", "tr", "bl", "br"}) {
            VellMark mark;
            mark.mode = mode;
            mark.corner = corner;
            mark.logo = bytes;
            // The last corner, "br", also shows a larger size.
            mark.size = i == 3 ? 1.6 : 1;
            QImage frame = marked({1920, 1080}, mark, picture, QColor(58, 66, 72));
            p.drawImage(QRect(960 * (i % 2), 540 * (i / 2), 960, 540), frame);
            ++i;
        }
        // The dividing lines come after the frames, which would otherwise cover them.
        p.setPen(QColor(143, 154, 162));
        p.drawLine(960, 0, 960, 1080);
        p.drawLine(0, 540, 1920, 540);
        p.end();
        ASSERT_TRUE(sheet.save(testOutputDir() + "/vell-watermark-" + mode + ".png"));
    }
    // A text too wide for a small picture, fitted.
    VellMark long_;
    long_.mode = "text";
    long_.text = "@a-very-long-handle-that-goes-on-and-on-and-on-and-on";
    long_.size = 3;
    ASSERT_TRUE(marked({1280, 720}, long_, QImage(), QColor(58, 66, 72)).save(testOutputDir() + "/vell-watermark-fitted.png"));
}
