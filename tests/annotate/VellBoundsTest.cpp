// Documents copied from anywhere: what one may hold is bounded when it is read, so opening one
// neither crashes the program nor eats its memory, and the file as it was is kept aside.
#include "WorkspaceFixture.h"

#include "annotate/VellBounds.h"
#include "annotate/VellController.h"
#include "annotate/VellFile.h"
#include "annotate/VellHistory.h"
#include "annotate/VellJson.h"
#include "platform/Defaults.h"
#include "support/EventLoop.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {
// ru_maxrss is a high-water mark, in kilobytes on Linux, and it never falls. The difference of two
// readings is therefore the growth past the earlier peak, even if the memory has been freed again
// by the second reading.
long peakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

VellItem label(const QString& text, double size) {
    VellItem i = item(VellKind::label, 1, 0, 6);
    i.text = text;
    i.size = size;
    return i;
}
}  // namespace

// Each case goes through the same round: the document is opened, checked, painted with and without
// the share strip, then loaded and saved by a second history whose output is compared with what
// the controller holds.
TEST_F(Workspace, ADocumentIsClippedToTheBoundsWhenItIsOpened) {
    VellController& vell = *made;
    struct Case {
        const char* name;
        VellDoc doc;
        std::function<void(const VellDoc&)> check;
    };
    // Each of these goes past a different limit. Values inside the bounds are mixed in, to show
    // that clipping leaves them alone.
    VellDoc big, many, far, mark;
    big.items = {label(QString(300, u'W'), 100)};
    VellItem longLabel = label(QString(200000, u'W'), 1);
    longLabel.name = QString(600, u'n');
    many.items.assign(5000, item(VellKind::frame, 1, 0, 6));
    VellItem distant = item(VellKind::spot, 1, 0, 6);
    // y is left as the fixture sets it, so the check can tell clipping one coordinate from
    // resetting the whole item.
    distant.x = -1e300, distant.y2 = 1e300, distant.bx = 5e5;
    far.items = {distant};
    mark.mark.mode = "text";
    mark.mark.text = QString(100000, u'@');
    mark.mark.size = 1e6;
    // One byte over the limit. The check expects no logo at all, because a cut image file would be
    // useless, while text is shortened to its first letters.
    mark.mark.logo = QByteArray(VellBounds::maxLogoBytes + 1, 'x');
    const Case cases[] = {
        {"a label of 300 letters at size 100", big, [](const VellDoc& d) {
             // All 300 letters stay although the size is clipped: each field is bounded by itself.
             EXPECT_EQ(d.items[0].text.size(), 300);
             EXPECT_EQ(d.items[0].size, VellBounds::maxSize);
         }},
        {"a label of 200,000 letters", VellDoc{{longLabel}}, [](const VellDoc& d) {
             EXPECT_EQ(d.items[0].text, QString(VellBounds::maxText, u'W'));
             // The name shares the text's limit. Its 600 letters are cut and the 300 of the first
             // case are not, so the limit lies from 300 up to 600.
             EXPECT_EQ(d.items[0].name.size(), VellBounds::maxText);
             EXPECT_EQ(d.items[0].size, 1);
         }},
        {"5,000 items", many, [](const VellDoc& d) { EXPECT_EQ(d.items.size(), size_t(VellBounds::maxItems)); }},
        {"far coordinates", far, [](const VellDoc& d) {
             EXPECT_EQ(d.items[0].x, -VellBounds::maxCoordinate);
             EXPECT_EQ(d.items[0].y2, VellBounds::maxCoordinate);
             EXPECT_EQ(d.items[0].bx, VellBounds::maxCoordinate);
             EXPECT_EQ(d.items[0].y, 300) << "what is inside the bounds stays";
         }},
        {"a huge watermark", mark, [](const VellDoc& d) {
             EXPECT_EQ(d.mark.text.size(), VellBounds::maxText);
             EXPECT_EQ(d.mark.size, VellBounds::maxSize);
             EXPECT_FALSE(d.mark.logo);
         }},
    };
    // Read after the oversized documents are built, so their own memory belongs to the baseline,
    // and read once, so the limit at the end covers all the cases together.
    const long before = peakKilobytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The copy left by the case before would otherwise still be there, and the comparison
        // below could read the wrong one.
        QFile::remove(docPath() + ".broken");
        Defaults::standard().remove("vellMark");  // the document's own watermark is read
        open(c.doc);
        c.check(vell.doc());
        vell.share(true);  // the watermark shows with the share strip
        // Painting is part of the test: an oversized label or watermark can cost its memory when
        // it is drawn and not when it is read.
        window->grab();
        vell.share(false);
        window->grab();
        // Saving keeps the file as it was beside the document written within bounds.
        const QByteArray original = fileBytes(docPath());
        // The bytes must be taken before this, since save() replaces the file they are compared
        // with.
        VellHistory history;
        history.open(kID);
        history.save();
        EXPECT_EQ(fileBytes(docPath() + ".broken"), original);
        EXPECT_EQ(VellJson::decodeDoc(fileBytes(docPath())), vell.doc());
    }
    EXPECT_LT(peakKilobytes() - before, 200 * 1024) << "9 GB before the bounds";
}
