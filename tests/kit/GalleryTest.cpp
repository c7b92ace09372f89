// Writes build/test-output/kit-gallery.png (and an @2x copy): every control of the kit in its
// states, for a person to look at.
#include "KitFixture.h"

#include "kit/Bar.h"
#include "kit/Btn.h"
#include "kit/Check.h"
#include "kit/CutBox.h"
#include "kit/CutField.h"
#include "kit/Paint.h"
#include "kit/PopMenu.h"
#include "kit/Radio.h"
#include "kit/Scrub.h"
#include "kit/SelectRow.h"
#include "kit/TabsFlow.h"
#include "kit/ThinScroller.h"
#include "kit/Tip.h"
#include "support/EventLoop.h"
#include "support/OutputDir.h"

#include <QListWidget>
#include <QPainter>
#include <functional>

namespace {
// Composes pictures of live widgets, each taken in the state a few real events left it in.
class Gallery {
public:
    // The canvas has scale times as many pixels, 2360 by 2000 at scale 2, but its device pixel
    // ratio lets the drawing code keep using 1180 by 1000 coordinates. The painter stays open from
    // here until save().
    Gallery(Host& host, qreal scale) : host_(host), scale_(scale), canvas_(QSize(1180, 1000) * scale, QImage::Format_ARGB32) {
        canvas_.setDevicePixelRatio(scale);
        canvas_.fill(Theme::bg);
        p_.begin(&canvas_);
        p_.setRenderHint(QPainter::Antialiasing);
    }

    void heading(QPointF at, const QString& text) {
        Paint::text(p_, at, text.toUpper(), Paint::kerned(Theme::head(12), 1.2), Theme::fg);
    }
    void label(QPointF at, const QString& text) { Paint::text(p_, at, text, Theme::body(11), Theme::dim); }

    // Places `w` in the host, runs `prepare`, and draws the widget (or `area` of the window) at `at`.
    void shoot(QPointF at, QWidget* w, QSize size, const std::function<void(QWidget*)>& prepare = {},
               std::optional<QRect> area = std::nullopt) {
        // The widget sits at (40, 40) in the window, so an area starting at (30, 30) includes a
        // margin of 10 around it.
        host_.add(w, QRect(QPoint(40, 40), size));
        if (prepare) prepare(w);
        // Lets pending events from hosting and preparing the widget run before the picture is
        // taken.
        QCoreApplication::processEvents();
        QImage image;
        if (area) {
            // The area is in window coordinates and the picture in pixels, so both corner and size
            // are scaled. At scale 2, a 300 by 260 area at (30, 30) is cut out as 600 by 520
            // pixels from (60, 60).
            image = shot(host_.window.get(), scale_).copy(QRect(area->topLeft() * scale_, area->size() * scale_));
            // With the ratio set, the cut is drawn at its logical size and not twice as large at
            // scale 2.
            image.setDevicePixelRatio(scale_);
        } else {
            image = shot(w, scale_);
        }
        p_.drawImage(at, image);
        // Must come before the delete, because a pressed widget still has to receive its release.
        release();
        // The widget is gone after this, so callers must read its size hint beforehand and not
        // touch it afterwards.
        delete w;
        // A menu or tooltip opened by the preparation is closed here, so that it does not show up
        // in the next picture.
        if (PopMenu* menu = PopMenu::current()) menu->close();
        Tip::hide();
        QCoreApplication::processEvents();
    }

    // A null point means the centre, so passing (0, 0) also hovers over the middle and not the
    // corner.
    static void hover(QWidget* w, QPoint at = {}) { QTest::mouseMove(w, at.isNull() ? w->rect().center() : at); }
    void press(QWidget* w) {
        hover(w);
        QTest::mousePress(w, Qt::LeftButton, {}, w->rect().center());
        // Remembered so that release() can end the press after the picture; the button has to stay
        // down while it is rendered.
        pressed_ = w;
    }

    void save(const QString& name) {
        // The painter must be finished before the image is written, and nothing can be drawn on
        // the canvas after this.
        p_.end();
        canvas_.save(testOutputDir() + "/" + name);
    }

private:
    void release() {
        // Releasing far outside the widget ends the press without counting as a click.
        if (pressed_) QTest::mouseRelease(pressed_, Qt::LeftButton, {}, QPoint(-500, -500));
        pressed_ = nullptr;
        // Parks the pointer near the window's corner, clear of (40, 40), so the next widget does
        // not start out hovered.
        QTest::mouseMove(host_.window.get(), QPoint(2, 2));
    }

    Host& host_;
    qreal scale_;
    QImage canvas_;
    QPainter p_;
    QWidget* pressed_ = nullptr;
};

void drawGallery(qreal scale, const QString& name) {
    Host host({900, 700});
    Gallery g(host, scale);
    // These settings are shared by all the widgets, so each section below removes what it has set
    // once its pictures are taken.
    Defaults& d = Defaults::standard();

    // Buttons: one row per style, one column per state.
    g.heading({20, 16}, "Buttons");
    const char* states[] = {"normal", "hover", "pressed", "selected", "disabled"};
    for (int c = 0; c < 5; ++c) g.label({130.0 + c * 150, 40}, states[c]);
    struct Row { Btn::Style style; const char* name; const char* title; };
    const Row rows[] = {{Btn::Style::normal, "normal", "Cancel"}, {Btn::Style::primary, "primary", "Download"},
                        {Btn::Style::deck, "deck", "Display"},    {Btn::Style::tab, "tab", "Appearance"},
                        {Btn::Style::plain, "plain", "Dismiss"},  {Btn::Style::alert, "alert", "Jump to Event"}};
    for (int r = 0; r < 6; ++r) {
        // Rows are 40 apart and columns 150, so the pressed alert button (r = 5, c = 2) lands at
        // (430, 260).
        const double y = 60 + r * 40;
        g.label({20, y + 8}, rows[r].name);
        for (int c = 0; c < 5; ++c) {
            auto* b = new Btn(rows[r].title, rows[r].style);
            const QSize size(b->sizeHint().width(), 30);
            // The callback runs inside shoot(), while the captured locals are still alive. Column
            // 0 matches none of the cases and shows the button at rest.
            g.shoot({130.0 + c * 150, y}, b, size, [&, c](QWidget* w) {
                auto* btn = static_cast<Btn*>(w);
                if (c == 1) Gallery::hover(btn);
                if (c == 2) g.press(btn);
                if (c == 3) btn->setSelected(true);
                if (c == 4) btn->setEnabled(false);
            });
        }
    }

    // Edges on, chevrons, key bar, icons, play and pause, resting alpha.
    double y = 310;
    g.label({20, y + 8}, "edges on");
    d.set("edges", "on");
    double x = 130;
    for (auto style : {Btn::Style::normal, Btn::Style::deck, Btn::Style::tab}) {
        auto* b = new Btn("Later", style);
        // The width is kept in a local because shoot() deletes the button before x moves on.
        const int w = b->sizeHint().width();
        g.shoot({x, y}, b, {w, 30});
        x += w + 16;
    }
    {
        auto* b = new Btn("Front", Btn::Style::normal);
        b->setKeyColor(Theme::cam(Camera::front));
        const int w = b->sizeHint().width();
        g.shoot({x, y}, b, {w, 30});
        x += w + 16;
    }
    // Removed here so that the chevron and resting alpha buttons beside these are drawn without
    // the setting.
    d.remove("edges");
    {
        auto* b = new Btn("1x", Btn::Style::normal);
        b->setChevrons(true);
        const int w = b->sizeHint().width();
        g.shoot({x, y}, b, {w, 30});
        x += w + 16;
        auto* faded = new Btn("Resting 0.5", Btn::Style::deck);
        faded->setRestingAlpha(0.5);
        g.shoot({x, y}, faded, {faded->sizeHint().width(), 30});
    }
    y += 40;
    g.label({20, y + 8}, "icons");
    x = 130;
    // Walks the icons by number, so it relies on their values running from 0 to layers without
    // gaps. An icon added after layers would be left out until this bound is changed.
    for (int i = 0; i <= int(Btn::Icon::layers); ++i)
        for (bool hovered : {false, true}) {
            auto* b = new Btn("Icon", Btn::Style::plain);
            b->setIcon(Btn::Icon(i));
            g.shoot({x, y}, b, {38, 30}, [hovered](QWidget* w) { if (hovered) Gallery::hover(w); });
            // 38 for the button plus a gap of 4, with the resting and hovered pictures side by
            // side.
            x += 42;
        }
    // The title picks the glyph: "Pause" gives two bars, and another title such as "Play" gives
    // the triangle.
    for (const char* t : {"Play", "Pause"}) {
        auto* b = new Btn(t, Btn::Style::deck);
        b->setTransportIcon(true);
        g.shoot({x + 10, y}, b, {46, 30});
        x += 52;
    }

    // Scrub bars.
    y += 56;
    g.heading({20, y}, "Scrub bar");
    y += 26;
    {
        auto* s = new Scrub;
        s->setMaxValue(100);
        s->setValue(38);
        // The second band is only half a unit wide out of 100, which shows how a very short band
        // is drawn.
        s->setBands({{50, 62}, {80, 80.5}});
        s->setMarks({12, 27, 71});
        s->setFlag(46);
        g.shoot({20, y}, s, {540, 24});
        auto* r = new Scrub;
        r->setMaxValue(100);
        r->setValue(55);
        r->setRange(std::pair(30.0, 70.0));
        g.shoot({600, y}, r, {540, 24});
    }

    // Panels.
    y += 44;
    g.heading({20, y}, "Panels");
    y += 26;
    struct Panel { const char* name; std::function<void(CutBox*)> set; };
    const Panel panels[] = {
        {"default", [](CutBox*) {}},
        {"edges on", [&d](CutBox*) { d.set("edges", "on"); }},
        {"accent edge", [&d](CutBox* b) { d.set("edges", "on"); b->setAccentEdge(true); }},
        {"top bar, edge", [](CutBox* b) { b->setTopBar(Theme::accent); b->setEdge(Theme::line); }},
        {"glass, lit", [&d](CutBox* b) { d.set("glass", "glass"); b->setGlassy(true); b->setLight({30, 10}); b->setFill(Theme::rgb(0x2A5060)); }},
        {"cut 6, fill", [](CutBox* b) { b->setCut(6); b->setFill(Theme::raise); }},
    };
    for (int i = 0; i < 6; ++i) {
        auto* box = new CutBox;
        // The setter may change shared settings as well as the box, so it runs before the picture
        // and the settings are removed only after it. Otherwise the edges of the second panel
        // would carry over into the fourth.
        panels[i].set(box);
        g.label({20.0 + i * 190, y}, panels[i].name);
        g.shoot({20.0 + i * 190, y + 18}, box, {170, 80});
        d.remove("edges");
        d.remove("glass");
    }

    // Menu, tooltip and select row.
    y += 118;
    g.heading({20, y}, "Pop-up menu, tooltip, select row");
    y += 26;
    {
        auto* anchor = new Btn("Rate 1x", Btn::Style::normal);
        anchor->setChevrons(true);
        // The menu opens outside the button's own rectangle, so a part of the window is
        // photographed instead of the widget alone.
        g.shoot({20, y}, anchor, {120, 30}, [](QWidget* w) {
            PopMenu::show({{"0.5x", false, false, false, {}}, {"1x", true, false, false, {}}, {"2x", false, false, false, {}},
                           PopItem::sep(), {"4x (not here)", false, true, false, {}}},
                          w);
            auto* row = PopMenu::current()->snapshotView()->childAt(60, 24 + 6 + 32 + 16);
            // childAt() gives null where no child lies at that point, and the menu is then drawn
            // without a hovered row.
            if (row) Gallery::hover(row);
        }, QRect(30, 30, 300, 260));
        auto* tipped = new Btn("Snap", Btn::Style::deck);
        g.shoot({360, y}, tipped, {80, 30}, [](QWidget* w) {
            Gallery::hover(w);
            // Shown directly, since a tooltip brought up by hovering would appear only after a
            // delay.
            Tip::show("Snap to marks (S)", w->mapToGlobal(QPoint(40, 22)), w);
        }, QRect(30, 30, 260, 90));
        // The choice is stored before the row is built and removed after the picture, so it does
        // not stay behind in the settings.
        d.set("zt.galleryRow", "b");
        SelectRow select("zt.galleryRow", {{"a", "Autosteer"}, {"b", "Full Self-Driving"}}, "a");
        g.shoot({360, y + 100}, select.btn(), {select.btn()->sizeHint().width(), 30});
        d.remove("zt.galleryRow");
    }

    // Small controls.
    const double sx = 660;
    // The right-hand column counts its own position, leaving y at the top of the section for the
    // step to the next one.
    double sy = y;
    g.label({sx, sy}, "check, radio");
    sy += 18;
    g.shoot({sx, sy}, new Check("Show place names", false), {160, 22});
    g.shoot({sx + 170, sy}, new Check("Burn in the path", true), {160, 22});
    sy += 28;
    g.shoot({sx, sy}, new Radio("Landscape", false), {160, 24});
    g.shoot({sx + 170, sy}, new Radio("Portrait 9:16", true), {160, 24});
    sy += 36;
    g.label({sx, sy}, "progress 0, 0.4, 1");
    sy += 18;
    // Both ends of the range and a value between them, each bar 8 high with a gap of 6 below it.
    for (double v : {0.0, 0.4, 1.0}) {
        auto* bar = new Bar;
        bar->setValue(v);
        g.shoot({sx, sy}, bar, {320, 8});
        sy += 14;
    }
    sy += 10;
    g.label({sx, sy}, "thin scroller");
    {
        auto* list = new QListWidget;
        // The list takes ownership of the scroll bar it is given and drops its former one.
        list->setVerticalScrollBar(new ThinScroller);
        list->setFrameShape(QFrame::NoFrame);
        QPalette pal = list->palette();
        pal.setColor(QPalette::Base, Theme::panel);
        pal.setColor(QPalette::Text, Theme::fg);
        list->setPalette(pal);
        list->setFont(Theme::body(12));
        // Thirty entries are far more than fit in 90 pixels, so the list has something to scroll.
        for (int i = 1; i <= 30; ++i) list->addItem(QString("Recording %1").arg(i));
        // Scrolling waits until the list is in the window at its final size, because a scroll bar
        // clamps its value to the range it has at that moment.
        g.shoot({sx + 120, sy - 4}, list, {200, 90}, [](QWidget* w) { static_cast<QListWidget*>(w)->verticalScrollBar()->setValue(6); });
    }

    // Text fields and wrapping tabs.
    y += 200;
    g.heading({20, y}, "Text field, wrapping tabs");
    y += 26;
    {
        auto* empty = new CutField;
        empty->setPlaceholderText("Your name");
        g.shoot({20, y}, empty, {260, 32});
        auto* filled = new CutField;
        filled->setText("Model Y 2024");
        g.shoot({300, y}, filled, {260, 32});
        auto* editing = new CutField;
        editing->setText("Editing");
        // Focus is given in the callback, when the field is already part of the window.
        g.shoot({580, y}, editing, {260, 32}, [](QWidget* w) { w->setFocus(); });
    }
    y += 48;
    {
        auto* flow = new TabsFlow;
        flow->spacing = 2;
        const char* tabs[] = {"All", "Sentry", "Saved", "Recent", "Favourites", "FSD", "Clips"};
        for (int i = 0; i < 7; ++i) {
            auto* tab = new Btn(tabs[i], Btn::Style::tab);
            tab->setPad(18);
            tab->setSelected(i == 1);
            flow->addArrangedSubview(tab);
        }
        // The tabs are arranged again once the flow has its width of 300, since the wrapping
        // depends on it.
        g.shoot({20, y}, flow, {300, 64}, [](QWidget* w) { static_cast<TabsFlow*>(w)->relayout(); });
    }
    g.save(name);
}
}  // namespace

TEST_F(KitTest, GalleryOfEveryControl) {
    // Both runs build their own window and use the same coordinates, so the two pictures differ
    // only in pixel density.
    drawGallery(1, "kit-gallery.png");
    drawGallery(2, "kit-gallery@2x.png");
    // Reading the file back gives a null image if it is absent or cannot be decoded.
    EXPECT_FALSE(QImage(testOutputDir() + "/kit-gallery.png").isNull());
}
