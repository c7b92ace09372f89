/*
 * Checks the palette, the look settings, the cut-corner outlines and the choice of fonts. Settings
 * are written to the standard Defaults and read back through Theme and Snap, which look them up on
 * each call. Fonts live in a registry shared by the whole process, so a test that empties it must
 * register the embedded ones again before it ends. Tests that need the real faces skip themselves
 * when those are not built in.
 */
#include "KitFixture.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QJsonValue>
#include <QTemporaryDir>
#include <vector>

using ThemeTest = KitTest;

namespace {
// Copies the path's elements in order, moves and lines alike, so comparing the lists also checks
// the starting point, the direction and the closing point.
std::vector<QPointF> points(const QPainterPath& path) {
    std::vector<QPointF> out;
    for (int i = 0; i < path.elementCount(); ++i) out.push_back(path.elementAt(i));
    return out;
}

// The faces these tests read, when scripts/setup could fetch them; each family can be missing
// on its own (one download failed), and then every font falls back to the system's.
bool themeFontsEmbedded() {
    for (const char* face : {":/fonts/IBMPlexSans_400Regular.ttf", ":/fonts/IBMPlexSans_500Medium.ttf",
                             ":/fonts/IBMPlexSans_600SemiBold.ttf", ":/fonts/IBMPlexSans_700Bold.ttf",
                             ":/fonts/ChakraPetch_600SemiBold.ttf", ":/fonts/ChakraPetch_700Bold.ttf"})
        if (!QFile::exists(QString::fromLatin1(face))) return false;
    return true;
}
}  // namespace

TEST_F(ThemeTest, ColoursComeFromTheirNumbers) {
    EXPECT_EQ(Theme::rgb(0x4CC3D9), Theme::accent);
    EXPECT_EQ(Theme::rgb(0xFF12161A), Theme::bg);  // the top byte is ignored
    EXPECT_NEAR(Theme::rgb(0x000000, 0.25).alphaF(), 0.25, 0.01);
    EXPECT_EQ(Theme::cam(Camera::front), Theme::rgb(0xD6584B));
    EXPECT_EQ(Theme::cam(Camera::leftRepeater), Theme::rgb(0x4F9D8F));
    EXPECT_EQ(Theme::cam(Camera::rightRepeater), Theme::rgb(0x5F8FD1));
    EXPECT_EQ(Theme::selected.name(), "#2a1f1e");
}

TEST_F(ThemeTest, LookSettingsReadAfreshWithStrictValues) {
    Defaults& d = Defaults::standard();
    // Only the exact lower-case text "on" turns edges on. Other spellings, and even a stored
    // boolean true, count as off.
    EXPECT_FALSE(Theme::edgesOn());
    for (const char* off : {"ON", "true", "1"}) {
        d.set("edges", off);
        EXPECT_FALSE(Theme::edgesOn()) << off;
    }
    d.set("edges", true);
    EXPECT_FALSE(Theme::edgesOn());
    d.set("edges", "on");
    EXPECT_TRUE(Theme::edgesOn());

    struct Glass { QJsonValue stored; const char* style; bool on; };
    // Any stored text comes back unchanged as the style, even an unknown one such as "shiny", but
    // only "glass" and "frost" switch the effect on. A missing entry or a number reads as "off".
    for (const Glass& g : {Glass{QJsonValue(QJsonValue::Undefined), "off", false}, Glass{"on", "on", false},
                           Glass{"glass", "glass", true}, Glass{"frost", "frost", true},
                           Glass{"shiny", "shiny", false}, Glass{3.0, "off", false}}) {
        // An undefined value stands for no entry, so the key is removed; otherwise the previous
        // round's value would still be there.
        if (g.stored.isUndefined()) d.remove("glass");
        else d.set("glass", g.stored);
        EXPECT_EQ(Theme::glassStyle(), g.style);
        EXPECT_EQ(Theme::glassOn(), g.on) << g.style;
    }

    // With nothing stored the amount is 0.5. A stored number is used as it is, even above 1, while
    // text that looks like a number is ignored and gives 0.5 again.
    EXPECT_EQ(Theme::glassAmount(), 0.5);
    d.set("glassAmount", 1.7);
    EXPECT_EQ(Theme::glassAmount(), 1.7);
    d.set("glassAmount", "0.9");
    EXPECT_EQ(Theme::glassAmount(), 0.5);

    EXPECT_TRUE(Snap::on());
    Snap::setOn(false);
    EXPECT_FALSE(Snap::on());
    EXPECT_EQ(d.boolean("snap"), false);
    // Snap is on by default, so a value that is not a boolean falls back to on, even when the text
    // says no.
    d.set("snap", "no");
    EXPECT_TRUE(Snap::on());
}

TEST_F(ThemeTest, CutCornerOutlines) {
    // With y upward: the top-left and bottom-right corners are cut.
    const std::vector<QPointF> up = {{7, 30}, {100, 30}, {100, 7}, {93, 0}, {0, 0}, {0, 23}, {7, 30}};
    // With a cut of 7 the top-left corner becomes the edge from (0, 23) to (7, 30), and the
    // bottom-right one the edge from (100, 7) to (93, 0). The first point appears again at the end
    // because the outline is closed.
    EXPECT_EQ(points(cutPath(QRectF(0, 0, 100, 30), 7)), up);
    // The widget form is the same picture with y downward.
    const std::vector<QPointF> down = {{7, 0}, {100, 0}, {100, 23}, {93, 30}, {0, 30}, {0, 7}, {7, 0}};
    EXPECT_EQ(points(cutBezier(QRectF(0, 0, 100, 30), 7)), down);
    EXPECT_EQ(points(cutPath(QRectF(0, 0, 100, 30), 7, true)), down);
    // The length is not clamped.
    EXPECT_EQ(points(cutBezier(QRectF(10, 10, 20, 20), 15))[2], QPointF(30, 15));
}

TEST_F(ThemeTest, FontFilesAreFilteredByName) {
    QTemporaryDir dir;
    if (!themeFontsEmbedded()) GTEST_SKIP() << "theme fonts not fetched (scripts/fetch-fonts)";
    const QString plex = ":/fonts/IBMPlexSans_400Regular.ttf";
    const QString chakra = ":/fonts/ChakraPetch_700Bold.ttf";
    // All four copies hold the same font data, so only their names can explain why a single one is
    // registered.
    for (const char* name : {"IBMPlexSans-500.ttf", "IBMPlexSans-6x.ttf", "Upper.TTF", "IBMPlexSans-Var.ttf"})
        ASSERT_TRUE(QFile::copy(plex, dir.filePath(name)));
    ASSERT_TRUE(QFile::copy(chakra, dir.filePath("ChakraPetch-Bold.ttf")));
    const QStringList registered = Theme::registerFonts(dir.path());
    EXPECT_EQ(registered, QStringList({"ChakraPetch-Bold.ttf", "IBMPlexSans-Var.ttf"}));
    EXPECT_TRUE(Theme::registerFonts(dir.filePath("missing")).isEmpty());
    // The copies go away with the folder: keep only the embedded fonts.
    QFontDatabase::removeAllApplicationFonts();
    // The registry outlives this test, and later tests in the same process expect the embedded
    // faces.
    Theme::registerFonts();
}

TEST_F(ThemeTest, ThemeFontsAtTheirWeights) {
    if (!themeFontsEmbedded()) GTEST_SKIP() << "theme fonts not fetched (scripts/fetch-fonts)";
    // QFont holds what was asked for and QFontInfo what was matched, so the checks go through
    // QFontInfo to prove that the real face is in use.
    const QFont head = Theme::head(14);
    EXPECT_EQ(QFontInfo(head).family(), "Chakra Petch");
    EXPECT_EQ(QFontInfo(head).weight(), QFont::DemiBold);
    EXPECT_EQ(QFontInfo(head).pixelSize(), 14);
    EXPECT_EQ(QFontInfo(Theme::head(14, "Bold")).weight(), QFont::Bold);
    EXPECT_EQ(QFontInfo(Theme::body(13)).family(), "IBM Plex Sans");
    EXPECT_EQ(QFontInfo(Theme::body(13)).weight(), 400);
    EXPECT_EQ(QFontInfo(Theme::bodyMedium(13)).weight(), 500);
    EXPECT_EQ(QFontInfo(Theme::bodyBold(13)).weight(), 700);
    EXPECT_EQ(QFontInfo(Theme::bodyW(13, 550)).weight(), 600);  // the nearest static face
}

TEST_F(ThemeTest, SystemFontStandsInForMissingFaces) {
    // A face that does not exist gives the system font, semibold.
    const QFont missing = Theme::head(14, "Heavy");
    EXPECT_NE(QFontInfo(missing).family(), "Chakra Petch");
    EXPECT_EQ(missing.weight(), QFont::DemiBold);
    EXPECT_EQ(missing.pixelSize(), 14);

    // Without the embedded fonts everything falls back to the system font.
    QFontDatabase::removeAllApplicationFonts();
    const QFont body = Theme::bodyW(13, 550);
    EXPECT_NE(QFontInfo(body).family(), "IBM Plex Sans");
    // Here the QFont itself is checked, since the system font's real weights are unknown. 550 asks
    // for Medium on the system font, though with the embedded faces it resolves to 600.
    EXPECT_EQ(body.weight(), QFont::Medium);
    EXPECT_EQ(Theme::bodyW(13, 600).weight(), QFont::DemiBold);
    EXPECT_EQ(Theme::body(13).weight(), QFont::Normal);
    EXPECT_NE(QFontInfo(Theme::head(14)).family(), "Chakra Petch");
    EXPECT_EQ(Theme::head(14).weight(), QFont::DemiBold);
    Theme::registerFonts();
    if (themeFontsEmbedded()) EXPECT_EQ(QFontInfo(Theme::body(13)).family(), "IBM Plex Sans");
}
