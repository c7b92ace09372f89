// The main window's frame: its view tree, built once, and the placement on every resize.
#include "app/WindowChrome.h"

#include "app/Alpha.h"
#include "app/Build.h"
#include "app/MainLayout.h"
#include "app/NativeApp.h"

#include "annotate/DevTag.h"

#include "browser/DropView.h"
#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "kit/GlassPlate.h"
#include "kit/Label.h"
#include "kit/Paint.h"
#include "kit/TabsFlow.h"
#include "kit/Theme.h"
#include "platform/Desktop.h"
#include "platform/Env.h"
#include "platform/Notify.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace {
// Each of the four numbers is rounded by itself, halves away from zero, so the far edge follows
// the rounded origin and size and not its own value: x 10.4 with width 20.4 gives 10 and 20,
// ending at 30, though the exact edge is 30.8.
QRect pixels(const QRectF& r) {
    return QRect(int(std::lround(r.x())), int(std::lround(r.y())), int(std::lround(r.width())),
                 int(std::lround(r.height())));
}

// A plain widget without a layout reports the size hint (-1, -1); it counts as 0 x 0 here, so no
// negative size reaches MainLayout.
QSizeF natural(const QWidget* view) { return view->sizeHint().expandedTo({0, 0}); }
}  // namespace

// The views are made before there is a window, so the other parts can use the status line, the
// info line and the panels from the start. They have no parent until buildLayout() puts them into
// the content view. `made_` has to be declared ahead of them, since members are initialized in
// declaration order.
WindowChrome::WindowChrome(NativeApp& app)
    : app_(app),
      holder_(made_(new QWidget)),
      barStack_(made_(new QWidget)),
      status_(made_(Label::make(QString(), Theme::body(12), Theme::dim))),
      tlInfo_(made_(Label::make(QString(), Theme::bodyMedium(13), Theme::fg))),
      tlBox_(made_(new CutBox)),
      sideView_(made_(new CutBox)),
      headRView_(made_(new QWidget)),
      selTools_(made_(new QWidget)),
      clipsLabel_(made_(Label::make(QStringLiteral("CLIPS"), Theme::head(12), Theme::dim))) {}

// The window goes first, while the members that eventFilter() reads still exist; the views
// registered with `made_` follow.
WindowChrome::~WindowChrome() {
    closeWindow();
    made_.deleteAll();
}

// The filter on the window itself is for its moves and state changes; the content view, the panels
// and the brand labels get theirs in buildLayout(). The calls after this one use `window_` without
// a check, so this must come first.
void WindowChrome::makeWindow() {
    window_ = std::make_unique<KeyWindow>();
    window_->setWindowTitle(QStringLiteral("Zentrel"));
    window_->installEventFilter(this);
}

void WindowChrome::setMenuBar(QMenuBar* bar) { window_->setMenuBar(bar); }

void WindowChrome::showWindow() {
    // The content rectangle: 1480 x 900 at (80, 80) below the menu bar, never under 1000 x 620.
    window_->contentView()->setMinimumSize(1000, 620);
    // The menu bar lies inside the window, so its height is added to keep the content at 900: a
    // bar 24 high makes the window 924 high. Without a menu bar nothing is added.
    const int menuHeight = window_->menuBar() ? window_->menuBar()->sizeHint().height() : 0;
    window_->setGeometry(80, 80, 1480, 900 + menuHeight);
    window_->show();
    bringToFront();
}

// raise() only changes the stacking order and activateWindow() asks for the keyboard, so both are
// needed.
void WindowChrome::bringToFront() {
    window_->raise();
    window_->activateWindow();
}

std::optional<QRect> WindowChrome::placeForDemo(QSize frame) {
    // value(0) gives null for an empty list, where at(0) would be out of range.
    const QScreen* screen = QGuiApplication::screens().value(0);
    if (!screen) return std::nullopt;
    // The window manager's decoration is part of the frame; it is known once the window is up.
    const QRect decorated = window_->frameGeometry(), inner = window_->geometry();
    // QRect::right() is left + width - 1 in both rectangles, so the 1 cancels out in the
    // differences. With a decoration of 1 left, 30 top, 1 right and 1 bottom, a frame of 1200 x
    // 800 on a screen at (0, 0) becomes a client area of 1198 x 769 at (61, 100).
    const QMargins decoration(inner.left() - decorated.left(), inner.top() - decorated.top(),
                              decorated.right() - inner.right(), decorated.bottom() - inner.bottom());
    const QPoint origin = screen->geometry().topLeft() + QPoint(60, 70);
    const QRect client = QRect(origin, frame).marginsRemoved(decoration);
    window_->setGeometry(client);
    bringToFront();
    // The window's own area is what a recording of the demo shows: the menu bar belongs to it as
    // the title area does to a window whose content fills its frame.
    return client.translated(-screen->geometry().topLeft());
}

// reset() empties the pointer before it deletes the window, so events sent during the destruction
// find `window_` null in eventFilter() and go no further.
void WindowChrome::closeWindow() { window_.reset(); }

// The title is set at once, since the next state change may be a long time off. The item is held
// by a QPointer, so it may be deleted before this object.
void WindowChrome::trackFullScreen(QAction* item) {
    fullScreenItem_ = item;
    retitleFullScreen();
}

void WindowChrome::retitleFullScreen() {
    if (!fullScreenItem_) return;
    // The state is a set of flags, and a window can be maximized and full screen together, so the
    // one bit is tested and not the whole value. Before makeWindow() and after closeWindow() the
    // item reads "Enter Full Screen".
    const bool full = window_ && window_->windowState() & Qt::WindowFullScreen;
    fullScreenItem_->setText(full ? QStringLiteral("Exit Full Screen") : QStringLiteral("Enter Full Screen"));
}

// Builds the row but gives it no place; relayout() does that. A non-null `brandRow_` is also how
// relayout() knows that the view tree exists.
void WindowChrome::buildBrandRow(QWidget* content) {
    // Icon, title, edition label, "Open TeslaCam folder". Icon, title and edition open the
    // About sheet.
    auto* icon = new QLabel;
    // The fixed size and scaled contents fit a pixmap of any size into 30 x 30, which the icon
    // read from a file below relies on.
    icon->setFixedSize(30, 30);
    icon->setScaledContents(true);
    if (const QIcon appIcon = QApplication::windowIcon(); !appIcon.isNull()) icon->setPixmap(appIcon.pixmap(30, 30));
    // Developer builds can show another icon, for pictures of the window.
    if (const std::optional<QString> file = Env::get("ZENTREL_PAGEICON"); Build::dev && file) {
        // A file that can't be read gives a null pixmap, and the application's icon stays.
        if (const QPixmap page(*file); !page.isNull()) icon->setPixmap(page);
    }
    const QFont titleFont = Paint::kerned(Theme::head(24), 0.8);
    auto* title = Label::make(QStringLiteral("Zentrel "), titleFont, Theme::fg);
    // A label's natural width leaves out trailing blanks; the title keeps its blank.
    title->setMinimumWidth(int(std::ceil(QFontMetricsF(titleFont).horizontalAdvance(title->text()))));
    auto* edition = Label::make(QStringLiteral("Vell"), Theme::head(24), Theme::rgb(0xE9B949));
    auto* openBtn =
        new Btn(QStringLiteral("Open TeslaCam folder"), Btn::Style::normal, [this] { app_.folders().chooseFolder(); });
    brandRow_ = new QWidget(content);
    auto* brand = new QHBoxLayout(brandRow_);
    brand->setContentsMargins(0, 0, 0, 0);
    // With no spacing of its own the layout leaves just the gaps added by hand, which differ from
    // pair to pair.
    brand->setSpacing(0);
    brand->addWidget(icon, 0, Qt::AlignVCenter);
    brand->addSpacing(4);
    brand->addWidget(title, 0, Qt::AlignVCenter);
    brand->addSpacing(4);
    brand->addWidget(edition, 0, Qt::AlignVCenter);
    // Developer builds wear a badge, except in pictures of the window made for a page.
    if (Build::dev && Env::get("ZENTREL_PAGE") != QStringLiteral("1")) {
        // An unset variable is an empty optional, which is unequal to "1", so the badge shows by
        // default.
        brand->addSpacing(8);
        brand->addWidget(new DevTag, 0, Qt::AlignVCenter);
    }
    brand->addSpacing(14);
    brand->addWidget(openBtn, 0, Qt::AlignVCenter);
    // A QLabel has no click signal, so the three labels are watched through eventFilter(), which
    // finds them by this list.
    aboutLinks_ = {icon, title, edition};
    for (QWidget* link : aboutLinks_) link->installEventFilter(this);
}

// Needs makeWindow() first and is meant to run once. It gives every view its parent, hides what
// waits for a recording, then installs the filters and lays out, so that no resize reaches
// relayout() before the pieces are in place.
void WindowChrome::buildLayout(const Pieces& pieces) {
    // relayout() goes on using these plain pointers at every resize, so the views must live as
    // long as the content view does. Only `lanes` and `barStretch` may be null; the other single
    // views are used without a check.
    pieces_ = pieces;
    // The window-wide drop target is the content view.
    auto* content = new DropView;
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, Theme::bg);
    content->setPalette(palette);
    content->onDrop = [this](const QList<QUrl>& urls) { app_.folders().dropped(urls); };
    content->onHover = [this](bool over) { app_.folders().showDropCard(over); };
    window_->setContentView(content);

    buildBrandRow(content);

    // Header actions, hidden until a recording is shown.
    auto* header = new QHBoxLayout(headRView_);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    for (QWidget* view : pieces.header) header->addWidget(view, 0, Qt::AlignVCenter);
    headRView_->setParent(content);

    // The drop card covers the content view; FolderOpener raises it above everything when shown.
    pieces.dropCard->setParent(content);
    // An explicit hide() outlasts the showing of the window, which shows those children that no
    // call has hidden. The same holds for the transport bar and the timeline box below.
    pieces.dropCard->hide();

    // Sidebar: "CLIPS", the filter tabs, the month calendar and the recordings list.
    sideView_->setParent(content);
    sideView_->setGlassy(true);
    sideView_->setCut(12);
    sideView_->setFill(Theme::panel);
    clipsLabel_->setParent(sideView_);
    for (QWidget* view : {static_cast<QWidget*>(pieces.tabs), pieces.calendar, pieces.list}) view->setParent(sideView_);
    // The panel has no QLayout, so when a child's natural size changes, Qt posts the LayoutRequest
    // to the panel itself, where the filter picks it up. The timeline box and the content view
    // work the same way.
    sideView_->installEventFilter(this);

    // Camera holder with the empty card.
    holder_->setParent(content);
    pieces.emptyCard->setParent(holder_);

    // Transport bar, hidden until a recording is shown.
    barStack_->setParent(content);
    auto* bar = new QHBoxLayout(barStack_);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(10);
    for (QWidget* view : pieces.bar) bar->addWidget(view, view == pieces.barStretch ? 1 : 0, Qt::AlignVCenter);
    barStack_->hide();

    // Timeline box, hidden until edit mode: info line and selection tools, and below them the
    // kept-piece bar, the incident bar and the timeline.
    auto* tools = new QHBoxLayout(selTools_);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(8);
    for (QWidget* view : pieces.selTools) tools->addWidget(view, 0, Qt::AlignVCenter);
    tlBox_->setParent(content);
    tlBox_->setGlassy(true);
    tlBox_->setCut(12);
    tlBox_->setFill(Theme::panel);
    for (QWidget* view : {pieces.keptBar, pieces.incBar, static_cast<QWidget*>(tlInfo_), selTools_, pieces.timeline})
        view->setParent(tlBox_);
    tlBox_->onPointer = [this](bool inside) { app_.edit().setOverTimeline(inside); };
    tlBox_->installEventFilter(this);
    tlBox_->hide();

    // Children stack in the order they join the content view: the sidebar, the holder, the
    // transport bar, the timeline box, the status line and the lanes.
    status_.view()->setParent(content);
    if (pieces.lanes) pieces.lanes->setParent(content);

    content->installEventFilter(this);
    // These observers cover later changes only: until applyGlass() is called once at start-up, the
    // content view paints its plain background.
    Notify::observe(Theme::edgesChanged, this, [this] { applyGlass(); });
    Notify::observe(Theme::glassAmountChanged, this, [this] { setGlassAmount(); });
    relayout();
}

// Collects the natural sizes and the adjustable heights, has MainLayout::frames() work out all the
// rectangles, and applies them. It returns early until the view tree exists, so a height set
// before then is just stored and takes effect with the first layout.
void WindowChrome::relayout() {
    if (!window_ || !window_->contentView() || !brandRow_) return;
    MainLayout::Sizes sizes;
    sizes.content = window_->contentView()->size();
    sizes.brandRow = natural(brandRow_);
    sizes.headR = natural(headRView_);
    sizes.clipsLabel = natural(clipsLabel_);
    sizes.tlInfo = natural(tlInfo_);
    sizes.selTools = natural(selTools_);
    // Tabs without a fixed height count as 0 high.
    sizes.tabsHeight = pieces_.tabs->fixedHeight().value_or(0);
    sizes.calHeightC = calHeightC_;
    sizes.tlHeight = tlHeight_;
    sizes.tlTop = tlTop_;
    sizes.keptH = keptH_;
    sizes.incH = incH_;
    if (pieces_.lanes) sizes.lanesHeight = natural(pieces_.lanes).height();
    const MainLayout::Frames f = MainLayout::frames(sizes);

    brandRow_->setGeometry(pixels(f.brandRow));
    headRView_->setGeometry(pixels(f.headR));
    pieces_.dropCard->setGeometry(pixels(f.dropCard));
    sideView_->setGeometry(pixels(f.side));
    clipsLabel_->setGeometry(pixels(f.clipsLabel));
    pieces_.tabs->setGeometry(pixels(f.tabs));
    pieces_.calendar->setGeometry(pixels(f.calendar));
    pieces_.list->setGeometry(pixels(f.list));
    holder_->setGeometry(pixels(f.holder));
    pieces_.emptyCard->setGeometry(pixels(f.emptyCard));
    // The wall is a child of the holder, so its rectangle starts at (0, 0) and not at the holder's
    // place. It reads the holder's size, so the holder must have been placed first.
    if (wall_) wall_->setGeometry(QRect(QPoint(), holder_->size()));
    if (cover_) {
        // The sidebar's top is rounded as in pixels(), which keeps the gap at exactly 10: a top of
        // 120.4 puts the cover at 110, and in a content view 900 high it is 790 high.
        const int top = int(std::lround(f.side.top())) - 10;
        cover_->setGeometry(0, top, int(sizes.content.width()), int(sizes.content.height()) - top);
    }
    barStack_->setGeometry(pixels(f.bar));
    tlBox_->setGeometry(pixels(f.tlBox));
    pieces_.keptBar->setGeometry(pixels(f.keptBar));
    pieces_.incBar->setGeometry(pixels(f.incBar));
    tlInfo_->setGeometry(pixels(f.tlInfo));
    selTools_->setGeometry(pixels(f.selTools));
    pieces_.timeline->setGeometry(pixels(f.timeline));
    status_.view()->setGeometry(pixels(f.status));
    if (pieces_.lanes && f.lanes) pieces_.lanes->setGeometry(pixels(*f.lanes));
    // The banner keeps its own size and is only moved: 400 wide in a content view of 1480, it
    // starts at x = 540.
    if (banner_) banner_->move((int(sizes.content.width()) - banner_->width()) / 2, 46);
    if (glassPlate_) glassPlate_->setGeometry(window_->contentView()->rect());
}

void WindowChrome::setCalHeightC(double height) {
    calHeightC_ = height;
    relayout();
}

void WindowChrome::setTlHeight(double height) {
    tlHeight_ = height;
    relayout();
}

void WindowChrome::setKeptH(double height) {
    keptH_ = height;
    relayout();
}

void WindowChrome::setIncH(double height) {
    incH_ = height;
    relayout();
}

// `tlTop_` starts at 10 and becomes 46 with the first call, with or without a text; nothing sets
// it back.
void WindowChrome::updateTlRow() {
    tlInfo_->setVisible(!tlInfo_->text().isEmpty());
    tlTop_ = 46;
    relayout();
}

// Takes the wall into the holder, and setParent() leaves a widget hidden, so the caller has to
// show it afterwards. It must not be null. Only the wall is placed, since no other view depends on
// it.
void WindowChrome::setWall(QWidget* wall) {
    wall->setParent(holder_);
    wall->setGeometry(QRect(QPoint(), holder_->size()));
    wall_ = wall;
}

// Unlike setWall() this does not reparent: the cover must already be a child of the content view,
// as it is placed in that view's coordinates. The same goes for the banner.
void WindowChrome::setCover(QWidget* cover) {
    cover_ = cover;
    relayout();
}

void WindowChrome::setBanner(QWidget* banner) {
    banner_ = banner;
    relayout();
}

void WindowChrome::showBar() { barStack_->show(); }

// The brand row is not in the list, so it stays in view while the rest is faded out.
std::vector<QWidget*> WindowChrome::chromeParts() const {
    std::vector<QWidget*> parts{sideView_, headRView_, barStack_, tlBox_, status_.view()};
    if (wall_) parts.push_back(wall_);
    return parts;
}

void WindowChrome::hideChrome() {
    for (QWidget* part : chromeParts()) Alpha::set(part, 0);
}

void WindowChrome::revealChrome() {
    std::vector<QWidget*> parts;
    // A part that is already fully opaque is left out, so a second call does not fade it in again.
    for (QWidget* part : chromeParts())
        if (Alpha::of(part) < 1) parts.push_back(part);
    if (Desktop::reduceMotion()) {
        for (QWidget* part : parts) Alpha::set(part, 1);
        return;
    }
    QEasingCurve easeInOut(QEasingCurve::BezierSpline);
    // The curve starts at (0, 0) by itself, and the segment ends at (1, 1). Its control points
    // mirror each other, so half of the time, 0.35 s, brings half of the change.
    easeInOut.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    Alpha::reveal(parts, arrive, easeInOut);
}

// Also drops the plate when the glass look is off; the QPointer is then null, which relayout() and
// setGlassAmount() check for.
void WindowChrome::applyGlass() {
    QWidget* content = contentView();
    if (!content) return;
    const bool on = Theme::glassOn();
    content->setAutoFillBackground(!on);
    delete glassPlate_;
    if (on) {
        glassPlate_ = new GlassPlate(content);
        glassPlate_->setGeometry(content->rect());
        // A new child lies on top of its siblings, so without this the plate would cover the whole
        // window.
        glassPlate_->lower();
        // A child added to a window that is already up stays hidden until it is shown by a call.
        glassPlate_->show();
    }
    content->update();
    // The plate is new, so it has to be given the stored amount again.
    setGlassAmount();
    tiltGlass();
}

GlassPlate* WindowChrome::glassPlate() const { return glassPlate_; }

void WindowChrome::setGlassAmount() {
    if (glassPlate_) glassPlate_->setAmount(Theme::glassAmount());
}

// fx runs from 0 at the screen's left edge to 1 at its right, fy from 0 at the bottom to 1 at the
// top. On a 1920 x 1080 screen a 1480 x 900 frame at (110, 45) has fx = 110 / 440 = 0.25 and fy =
// 135 / 180 = 0.75, so a content of 1480 x 900 is lit from (1110, 675).
QPointF WindowChrome::lightPoint(const QRect& screen, const QRect& frame, const QSizeF& content) {
    // Measured from the screen's left and bottom edges.
    const qreal fx = qreal(frame.x() - screen.x()) / std::max(screen.width() - frame.width(), 1);
    const qreal fy = qreal((screen.y() + screen.height()) - (frame.y() + frame.height())) /
                     std::max(screen.height() - frame.height(), 1);
    return {(1 - fx) * content.width(), fy * content.height()};
}

// When it returns early, the panels keep the light they had.
void WindowChrome::tiltGlass() {
    if (!Theme::glassOn() || Desktop::reduceMotion()) return;
    QWidget* content = contentView();
    const QScreen* screen = window_ ? window_->screen() : nullptr;
    if (!content || !screen) return;
    const QPointF light = lightPoint(screen->geometry(), window_->frameGeometry(), content->size());
    // Each panel takes the point in its own coordinates: for a panel at (20, 100), the light at
    // (1110, 675) is at (1090, 575). mapFrom() needs the content view to be an ancestor of the
    // panel, which buildLayout() sees to.
    for (CutBox* panel : {sideView_, tlBox_}) panel->setLight(panel->mapFrom(content, light));
}

// One filter serves the window, its content view, the two panels and the brand labels, so each
// case checks which object the event is for. Everything but a left click on a brand label is
// passed on.
bool WindowChrome::eventFilter(QObject* watched, QEvent* event) {
    if (!window_) return false;
    QWidget* content = window_->contentView();
    switch (event->type()) {
    case QEvent::WindowStateChange:
        // Qt sends this event after the state has changed, so windowState() already holds the new
        // one.
        if (watched == window_.get()) retitleFullScreen();
        break;
    case QEvent::Move:
        if (watched == window_.get()) tiltGlass();
        break;
    case QEvent::Resize:
        if (watched == content) relayout();
        break;
    case QEvent::LayoutRequest:
        // A view that sizes itself changed its natural size (a shown button, new text).
        if (watched == content || watched == sideView_ || watched == tlBox_) relayout();
        break;
    case QEvent::MouseButtonRelease:
        if (aboutLinks_.contains(watched) && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            app_.sheets().showAbout();
            // The click is used up here and does not go on to the label.
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}
