// The main window's view tree, built once, and its placement on every resize.
#include "app/Build.h"
#include "app/MainLayout.h"
#include "app/NativeApp.h"

#include "browser/ClipTable.h"
#include "browser/DropView.h"
#include "browser/EmptyCard.h"
#include "browser/MiniCalendar.h"
#include "edit/TimelineView.h"
#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "kit/Label.h"
#include "kit/Paint.h"
#include "kit/Scrub.h"
#include "kit/TabsFlow.h"
#include "kit/Theme.h"
#include "kit/ThinScroller.h"
#include "platform/Env.h"
#include "player/CamGrid.h"
#include "screens/LoadingView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

namespace {
// The host named at the end of the drop card's text: where the car maker's dashcam archives come from.
constexpr const char* dashcamHost = ZENTREL_DASHCAM_HOST;

// A row of views at their natural sizes, `spacing` apart, centred vertically.
QWidget* row(const std::vector<QWidget*>& views, int spacing) {
    // Adding the views to the layout makes them children of this widget. The widget itself comes
    // back without a parent, so the caller must give it one.
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* view : views) layout->addWidget(view, 0, Qt::AlignVCenter);
    return widget;
}

QRect pixels(const QRectF& r) {
    // Position and size are rounded separately, so a right edge can land a pixel off: x 10.4 with
    // width 20.4 becomes 10 and 20, ending at 30, though 30.8 would round to 31.
    return QRect(int(std::lround(r.x())), int(std::lround(r.y())), int(std::lround(r.width())),
                 int(std::lround(r.height())));
}

// A widget with no layout or hint of its own reports -1 by -1; raising that to zero keeps negative
// sizes out of the frame calculation.
QSizeF natural(const QWidget* view) { return view->sizeHint().expandedTo({0, 0}); }

// The button gets no action here, only its title, style and, when one is given, its tip.
Btn* button(const QString& title, Btn::Style style, const QString& tip) {
    auto* b = new Btn(title, style);
    if (!tip.isEmpty()) b->tip = tip;
    return b;
}
}  // namespace

// Needs the window and the views it only parents, such as dropCard, holder, tabsStack, calendar,
// table and timeline, to exist already. Each piece is built hidden or shown for the state before a
// recording is open, then wireControls and relayout finish the job.
void NativeApp::buildLayout() {
    // The window-wide drop target is the content view.
    auto* content = new DropView;
    // A plain child widget does not paint its palette's window colour unless told to, so the theme
    // background needs both this and the changed palette.
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, Theme::bg);
    content->setPalette(palette);
    // The handlers set on views hold a QPointer rather than a bare this, so a call that comes
    // after the controller is gone does nothing.
    content->onDrop = [self = QPointer<NativeApp>(this)](const QList<QUrl>& urls) {
        if (self) self->dropped(urls);
    };
    content->onHover = [self = QPointer<NativeApp>(this)](bool over) {
        if (self) self->dropCard->setVisible(over);
    };
    // Has to come before relayout, which gives up when the window has no content view.
    window->setContentView(content);

    // Brand row: icon, title, edition label, "Open TeslaCam folder". Icon, title and edition
    // open the About sheet.
    auto* icon = new QLabel;
    icon->setFixedSize(30, 30);
    icon->setScaledContents(true);
    if (const QIcon appIcon = QApplication::windowIcon(); !appIcon.isNull()) icon->setPixmap(appIcon.pixmap(30, 30));
    // Developer builds can show another icon, for pictures of the window.
    if (const std::optional<QString> file = Env::get("ZENTREL_PAGEICON"); Build::dev && file) {
        // A file that cannot be read as a picture gives a null pixmap, and the icon set above
        // stays.
        if (const QPixmap page(*file); !page.isNull()) icon->setPixmap(page);
    }
    const QFont titleFont = Paint::kerned(Theme::head(24), 0.8);
    auto* title = Label::make(QStringLiteral("Zentrel "), titleFont, Theme::fg);
    // A label's natural width leaves out trailing blanks; the title keeps its blank.
    title->setMinimumWidth(int(std::ceil(QFontMetricsF(titleFont).horizontalAdvance(title->text()))));
    auto* edition = Label::make(QStringLiteral("Vell"), Theme::head(24), Theme::rgb(0xE9B949));
    auto* openBtn = new Btn(QStringLiteral("Open TeslaCam folder"), Btn::Style::normal,
                            [self = QPointer<NativeApp>(this)] {
                                if (self) self->chooseFolder();
                            });
    brandRow_ = new QWidget(content);
    auto* brand = new QHBoxLayout(brandRow_);
    brand->setContentsMargins(0, 0, 0, 0);
    // The gaps in this row differ (4, 4 and 14), so the layout's own spacing is zero and each gap
    // is added by hand.
    brand->setSpacing(0);
    brand->addWidget(icon, 0, Qt::AlignVCenter);
    brand->addSpacing(4);
    brand->addWidget(title, 0, Qt::AlignVCenter);
    brand->addSpacing(4);
    brand->addWidget(edition, 0, Qt::AlignVCenter);
    brand->addSpacing(14);
    brand->addWidget(openBtn, 0, Qt::AlignVCenter);
    aboutLinks_ = {icon, title, edition};
    // Labels have no click signal; the event filter lets the controller see their mouse events.
    for (QWidget* link : aboutLinks_) link->installEventFilter(this);

    // Header actions, hidden until a recording is shown.
    undoBtn = button(QStringLiteral("Undo"), Btn::Style::normal, QStringLiteral("Undo (Ctrl+Z)"));
    redoBtn = button(QStringLiteral("Redo"), Btn::Style::normal, QStringLiteral("Redo (Ctrl+Shift+Z)"));
    editBtn = button(QStringLiteral("Edit video"), Btn::Style::normal,
                     QStringLiteral("Cut and combine camera angles into a new video"));
    exportBtn = button(QStringLiteral("Save video"), Btn::Style::primary, QString());
    headRView = row({undoBtn, redoBtn, editBtn, exportBtn}, 8);
    headRView->setParent(content);
    // The buttons are hidden, not the row. A box layout leaves hidden widgets out of its size
    // hint, so the row's natural width grows as buttons appear, and its frame follows at the next
    // relayout.
    for (Btn* b : {undoBtn, redoBtn, editBtn, exportBtn}) b->hide();

    // The drop card covers the content view, beneath the sidebar and the column beside it.
    dropCard->title->setText(QStringLiteral("Drop to import"));
    dropCard->body->setText(QStringLiteral("Clips, a TeslaCam folder, or the zip from ") + QLatin1String(dashcamHost));
    dropCard->openBtn->hide();
    dropCard->setParent(content);
    dropCard->hide();

    // Sidebar: "CLIPS", the filter tabs, the month calendar (hidden until it has days) and the
    // recordings list.
    sideView = new CutBox(content);
    sideView->setGlassy(true);
    sideView->setCut(12);
    sideView->setFill(Theme::panel);
    clipsLabel_ = Label::make(QStringLiteral("CLIPS"), Theme::head(12), Theme::dim, sideView);
    tabsStack->spacing = 2;
    tabsStack->setParent(sideView);
    calendar->setParent(sideView);
    calendar->hide();
    calendar->onResize = [self = QPointer<NativeApp>(this)] {
        if (!self) return;
        // relayout reads the height from calHeightC, not from the calendar, so the field must be
        // updated before the call.
        self->calHeightC = self->calendar->wantedHeight();
        self->relayout();
    };
    calendar->onChange = [self = QPointer<NativeApp>(this)] {
        if (!self) return;
        // Passing no id makes rebuildList look for the current recording, which stays selected if
        // the chosen days still list it.
        self->rebuildList(std::nullopt);
        // The old scroll offset belonged to a different set of rows, so the new list starts at its
        // top.
        self->listScroll->verticalScrollBar()->setValue(0);
    };
    listScroll = new QScrollArea(sideView);
    listScroll->setFrameShape(QFrame::NoFrame);
    listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listScroll->setVerticalScrollBar(new ThinScroller);
    // Makes the table follow the width of the viewport instead of keeping its own.
    listScroll->setWidgetResizable(true);
    listScroll->setWidget(table);
    // Neither the scroll area nor the table draws a background: the panel shows through.
    listScroll->viewport()->setAutoFillBackground(false);
    // Must stay after setWidget, which switches background filling on for the widget it is given.
    table->setAutoFillBackground(false);
    // The table draws on the controller for its content, so code that changes rows has to call
    // reloadData as well, as rebuildList does.
    table->setSource(this);
    table->onContext = [self = QPointer<NativeApp>(this)](int row) {
        if (self) self->clipMenu(row);
    };
    sideView->installEventFilter(this);

    // Camera holder with the empty card.
    holder->setParent(content);
    // The card is a child of the holder, so its frame in relayout is measured from the holder's
    // corner, not the window's.
    emptyCard->setParent(holder);
    emptyCard->onChoose = [self = QPointer<NativeApp>(this)] {
        if (self) self->chooseFolder();
    };

    // Transport bar, hidden until a recording is shown.
    backBtn_ = button(QStringLiteral("-5s"), Btn::Style::normal, QStringLiteral("Back 5 seconds"));
    playBtn = button(QStringLiteral("Play"), Btn::Style::primary, QStringLiteral("Play or pause (Space)"));
    playBtn->setTransportIcon(true);
    forwardBtn_ = button(QStringLiteral("+5s"), Btn::Style::normal, QStringLiteral("Forward 5 seconds"));
    rateBtn = button(QStringLiteral("1x"), Btn::Style::normal, QStringLiteral("Playback speed"));
    rateBtn->setChevrons(true);
    // The fixed width keeps the neighbouring controls still while the time text changes length.
    timeLabel->setFixedWidth(150);
    timeLabel->setTextFormat(Qt::RichText);
    auto* mainCamera = Label::make(QStringLiteral("Main camera"), Theme::body(13), Theme::dim);
    camBtn = button(QStringLiteral("Front"), Btn::Style::normal,
                    QStringLiteral("The camera your edit stays on. Hold another camera (or its number key) to cut it in."));
    camBtn->setChevrons(true);
    resetBtn = button(QStringLiteral("Reset edit"), Btn::Style::plain,
                      QStringLiteral("Remove every cut and camera change and start over (Undo brings it back)"));
    pmBtn = button(QStringLiteral("◀ Motion"), Btn::Style::normal, QStringLiteral("Previous motion flag (Shift+M)"));
    nmBtn = button(QStringLiteral("Motion ▶"), Btn::Style::normal, QStringLiteral("Next motion flag (M)"));
    skimBtn = button(QStringLiteral("Skim"), Btn::Style::normal,
                     QStringLiteral("Skim: hover the timeline to preview it without clicking (S). Hold Shift for "
                                    "smooth, free scrubbing."));
    skimBtn->setIcon(Btn::Icon::skim);
    // Shows the state skimming already has; snapping gets the same treatment below from
    // Snap::on().
    skimBtn->setSelected(skimOn);
    snapBtn = button(QStringLiteral("Snap"), Btn::Style::normal, QStringLiteral("Snap (G). Hold Shift to move freely."));
    snapBtn->setIcon(Btn::Icon::snap);
    snapBtn->setSelected(Snap::on());
    // The "Main camera" label has no field of its own. This list is how later code reaches it, and
    // it lets the three controls be shown or hidden as a group.
    editControls = {mainCamera, camBtn, resetBtn};
    momentBtn = button(QStringLiteral("Jump to Event"), Btn::Style::alert, QStringLiteral("Play from 15 seconds before it"));
    barStack->setParent(content);
    auto* bar = new QHBoxLayout(barStack);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(10);
    // List order is the order from left to right. Only the scrub bar has a stretch factor, so it
    // takes all the spare width. snapBtn is absent because it goes in the selection tools further
    // down.
    for (QWidget* view : std::vector<QWidget*>{backBtn_, playBtn, forwardBtn_, timeLabel, scrub, pmBtn, nmBtn, mainCamera,
                                               camBtn, resetBtn, skimBtn, momentBtn, rateBtn})
        bar->addWidget(view, view == scrub ? 1 : 0, Qt::AlignVCenter);
    // Hidden one by one besides the bar itself, so that showing the bar later does not bring these
    // controls along.
    for (QWidget* view : editControls) view->hide();
    for (QWidget* view : std::vector<QWidget*>{pmBtn, nmBtn, momentBtn}) view->hide();
    barStack->hide();

    // Timeline box, hidden until edit mode: info line and selection tools above the timeline.
    jumpBtn = button(QStringLiteral("Jump to saved moment"), Btn::Style::plain, QStringLiteral("Jump to the saved moment"));
    jumpBtn->setIcon(Btn::Icon::moment);
    loopBtn = button(QStringLiteral("Loop"), Btn::Style::normal, QStringLiteral("Loop the selection (L)"));
    loopBtn->setIcon(Btn::Icon::loop);
    removeBtn = button(QStringLiteral("Remove (X)"), Btn::Style::normal, QStringLiteral("Remove the selection (X)"));
    removeBtn->setIcon(Btn::Icon::remove);
    keepBtn = button(QStringLiteral("Keep just this"), Btn::Style::primary,
                     QStringLiteral("Cut everything except the selection, then press Export"));
    clearBtn = button(QStringLiteral("Clear"), Btn::Style::plain, QStringLiteral("Clear the selection (Esc)"));
    clearBtn->setIcon(Btn::Icon::clear);
    selTools_ = row({snapBtn, jumpBtn, loopBtn, removeBtn, keepBtn, clearBtn}, 8);
    // jumpBtn is not in this list, so nothing here hides it separately from the timeline box.
    for (Btn* b : {snapBtn, loopBtn, removeBtn, keepBtn, clearBtn}) b->hide();
    tlBox->setParent(content);
    tlBox->setGlassy(true);
    tlBox->setCut(12);
    tlBox->setFill(Theme::panel);
    // The box's children move and hide with it, and their frames are relative to its corner. The
    // increment of visibility for this one is separate: it starts hidden on its own account.
    incBar->setParent(tlBox);
    incBar->hide();
    tlInfo->setParent(tlBox);
    selTools_->setParent(tlBox);
    timeline->setParent(tlBox);
    tlBox->installEventFilter(this);
    tlBox->hide();

    // Children stack in the order they join the content view: above the drop card lie the
    // sidebar, the holder, the transport bar, the timeline box and the status line.
    status->setParent(content);

    content->installEventFilter(this);
    wireControls();
    // Comes last because relayout uses nearly every view made above without checking for null.
    relayout();
}

// Gathers the natural sizes and stored heights, lets MainLayout::frames work out every rectangle,
// then applies them. It keeps no result, so it can be run again whenever a size, a stored height
// or the banner changes; before the window has content it does nothing.
void NativeApp::relayout() {
    if (!window || !window->contentView()) return;
    MainLayout::Sizes sizes;
    sizes.content = window->contentView()->size();
    sizes.brandRow = natural(brandRow_);
    sizes.headR = natural(headRView);
    sizes.clipsLabel = natural(clipsLabel_);
    sizes.tlInfo = natural(tlInfo);
    sizes.selTools = natural(selTools_);
    // A tab stack that reports no fixed height counts as 0 high.
    sizes.tabsHeight = tabsStack->fixedHeight().value_or(0);
    // These heights are fields set elsewhere. Changing one has no visible effect until relayout
    // runs again.
    sizes.calHeightC = calHeightC;
    sizes.tlHeight = tlHeight;
    sizes.tlTop = tlTop;
    sizes.keptH = keptH;
    sizes.incH = incH;
    const MainLayout::Frames f = MainLayout::frames(sizes);

    brandRow_->setGeometry(pixels(f.brandRow));
    headRView->setGeometry(pixels(f.headR));
    dropCard->setGeometry(pixels(f.dropCard));
    sideView->setGeometry(pixels(f.side));
    clipsLabel_->setGeometry(pixels(f.clipsLabel));
    tabsStack->setGeometry(pixels(f.tabs));
    calendar->setGeometry(pixels(f.calendar));
    listScroll->setGeometry(pixels(f.list));
    holder->setGeometry(pixels(f.holder));
    emptyCard->setGeometry(pixels(f.emptyCard));
    // Reads the holder's size, so it must follow the holder's own placement above. The grid fills
    // the holder from its top left corner.
    if (grid) grid->setGeometry(QRect(QPoint(), holder->size()));
    // The loading view covers the content from 10 above the sidebar down.
    if (loadingView) {
        // With the sidebar's top at 64.4 and content 800 high, the view starts at 64 - 10 = 54 and
        // is 746 high, which reaches the bottom edge exactly.
        const int top = int(std::lround(f.side.top())) - 10;
        loadingView->setGeometry(0, top, int(sizes.content.width()), int(sizes.content.height()) - top);
    }
    barStack->setGeometry(pixels(f.bar));
    tlBox->setGeometry(pixels(f.tlBox));
    incBar->setGeometry(pixels(f.incBar));
    tlInfo->setGeometry(pixels(f.tlInfo));
    selTools_->setGeometry(pixels(f.selTools));
    timeline->setGeometry(pixels(f.timeline));
    status->setGeometry(pixels(f.status));
    // The banner hangs 46 below the top, centred.
    if (noteBar) noteBar->move((int(sizes.content.width()) - noteBar->width()) / 2, 46);
}
