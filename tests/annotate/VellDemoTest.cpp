// The developer demo run over the overlay recording, its first pause shortened: the strip of
// each mode, the lines it prints, its picture of the window, its export, and the document put
// back before it ends the application.
#include "WorkspaceFixture.h"

#include "support/EventLoop.h"
#include "support/StreamCapture.h"

#include <QImage>
#include <QRegularExpression>
#include <cstdlib>

TEST_F(Workspace, TheDemoShowsItsStripPrintsAndEndsWithTheDocumentAsItWas) {
    VellController& vell = *made;
    VellDoc doc;
    doc.items = {item(VellKind::frame, 7, 0, 1)};
    open(doc);
    setenv("ZENTREL_VELL_DELAY", "0.2", 1);
    struct Case {
        QString mode;
        QString strip;  // a control of the strip shown
        bool asked;     // a pending item instead of the sample
    };
    for (const Case& c : {Case{"item", "Play it", false}, Case{"ask", "Magnify", true}, Case{"export", "Export", false}}) {
        SCOPED_TRACE(c.mode.toStdString());
        const QString shot = support.path() + "/" + c.mode + ".png", out = support.path() + "/" + c.mode + ".mp4";
        setenv("ZENTREL_SHOT", QFile::encodeName(shot).constData(), 1);
        setenv("ZENTREL_OUT", QFile::encodeName(out).constData(), 1);
        int quits = 0;
        bool shown = false;
        const QString printed = captured(stdout, [&] {
            vell.demo(c.mode, {window.get(), [&] { ++quits; }});
            ASSERT_TRUE(spinUntil([&] {
                if (vell.ask().has_value() == c.asked) shown |= stripTitles(vell.strip()).contains(c.strip);
                return quits > 0;
            }, kWait));
        });
        EXPECT_EQ(quits, 1);
        EXPECT_TRUE(shown);
        const QStringList lines = printed.split('\n', Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 3);
        EXPECT_TRUE(QRegularExpression(R"(^TURN -?\d+\.\d\d -?\d+\.\d\d L$)").match(lines[0]).hasMatch()) << printed.toStdString();
        EXPECT_TRUE(QRegularExpression(R"(^TURN -?\d+\.\d\d -?\d+\.\d\d R$)").match(lines[1]).hasMatch());
        EXPECT_TRUE(QRegularExpression(R"(^RANGE \d+\.\d\d \d+\.\d\d$)").match(lines[2]).hasMatch());
        // The recording is 6 s long: the export of seconds 50 to 70 finds no video there.
        if (c.mode == "export") {
            EXPECT_EQ(lines.value(3), "VELL EXPORT vell 1 No Front video in that stretch.");
        }
        EXPECT_FALSE(QImage(shot).isNull());
        EXPECT_EQ(vell.doc(), vell.saved());  // put back, and never saved
        EXPECT_EQ(vell.doc().items.size(), 1u);
        EXPECT_EQ(fileBytes(docPath()).isEmpty(), false);
        vell.escape();
    }
    for (const char* name : {"ZENTREL_VELL_DELAY", "ZENTREL_SHOT", "ZENTREL_OUT"}) unsetenv(name);
}
