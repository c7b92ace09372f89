/*
 * Builds the shown, active window that the timeline tests drive, and turns the view's callbacks
 * into lines of text and its picture into an image. record() is not part of SetUp, so a test that
 * reads `log` has to call it first. The window owns the box and the box owns the view, so `box`
 * and `view` are plain pointers that die with `window`.
 */
#include "TimelineFixture.h"

#include "kit/CutBox.h"
#include "kit/Theme.h"
#include "kit/Tip.h"
#include "platform/Defaults.h"
#include "support/OutputDir.h"

#include <QPalette>

// Ten significant digits hide binary rounding: a time held as 20.600000000000001 is logged as
// 20.6, so log lines can be compared as text.
std::string fmt(double v) { return QString::number(v, 'g', 10).toStdString(); }

void TimelineTest::SetUp() {
    // A value left in the shared defaults would carry over into the next test, so it is removed
    // here and again in TearDown.
    Defaults::standard().remove("snap");
    window = std::make_unique<QWidget>();
    window->resize(1180, 240);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Theme::bg);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    box = new CutBox(window.get());
    box->setGeometry(12, 12, 1156, 200);
    view = new TimelineView(box);
    view->setGeometry(16, 12, 1124, 134);
    view->setTotal(100);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) ADD_FAILURE() << "window not exposed";
    window->activateWindow();
    // Hover is followed only in the active window.
    if (!QTest::qWaitForWindowActive(window.get())) ADD_FAILURE() << "window not active";
}

void TimelineTest::TearDown() {
    Tip::hide();
    Defaults::standard().remove("snap");
}

void TimelineTest::record() {
    auto say = [this](std::string s) { log.push_back(std::move(s)); };
    view->onBegin = [say] { say("begin"); };
    view->onMove = [say](double t) { say("move " + fmt(t)); };
    view->onEnd = [say](double t) { say("end " + fmt(t)); };
    view->onHover = [say](double t, bool shift) { say("hover " + fmt(t) + (shift ? " shift" : "")); };
    view->onLeave = [say] { say("leave"); };
    view->onPin = [say](int i) { say("pin " + std::to_string(i)); };
    view->onTrig = [say] { say("trig"); };
    view->onContext = [say](double t, QPoint) { say("context " + fmt(t)); };
    view->onSelect = [say](std::optional<TimeRange> r) {
        say(r ? "select " + fmt(r->first) + " " + fmt(r->second) : "select none");
    };
    view->onSelectDrag = [say](double t) { say("selectDrag " + fmt(t)); };
    view->onSelectDone = [say](double t) { say("selectDone " + fmt(t)); };
    view->onRestoreCut = [say](int i) { say("restore " + std::to_string(i)); };
}

QImage TimelineTest::shot(qreal scale) const {
    // Device pixels: at scale 2 the 1124 by 134 view gives 2248 by 268, and the ratio set next
    // lets it paint in its own coordinates.
    QImage image(view->size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Theme::panel);
    // Without DrawWindowBackground the panel colour filled in above stays behind whatever the view
    // paints.
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

void TimelineTest::save(const std::string& name) const {
    // 12 points above the view, where SetUp placed it, and 12 below: a view 134 high gives a box
    // 158 high.
    box->resize(box->width(), view->sizeHint().height() + 24);
    view->resize(view->width(), view->sizeHint().height());
    // At twice the size, as a high-density screen shows it.
    QImage image(box->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Theme::bg);
    box->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    const QString path = testOutputDir() + "/timeline-" + QString::fromStdString(name) + ".png";
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}
