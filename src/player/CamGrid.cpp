/*
 * Builds the wall's widgets, keeps the choice of cameras and turns both into positions. State
 * changes take one of two ways: `arrange` decides which views show and then asks for a layout,
 * while changes that affect only positions ask for the layout directly. The request is a posted
 * event, which `event` answers with `relayout`; a resize calls it at once. `relayout` has
 * WallGeometry compute the rectangles, places box, views, overlays and strip from them, and calls
 * `onLayout` last. Clicks are passed on to the owner's callbacks and change nothing here.
 */
#include "player/CamGrid.h"

#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "kit/Theme.h"
#include "player/CamView.h"
#include "player/ChevronView.h"
#include "player/CompassView.h"
#include "player/FourTile.h"
#include "player/HudView.h"
#include "player/LiveBanner.h"
#include "player/OnVideoMenu.h"
#include "player/PathView.h"
#include "player/ViewRect.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPointer>
#include <algorithm>

namespace {
// Views are pushed in the order of `allCases` but looked up later by `Cameras::raw`, so the two
// orders must agree. A camera beyond the end of `players` still gets a view, with a null player.
std::vector<CamView*> makeViews(const std::vector<std::unique_ptr<AbstractPlayer>>& players, QWidget* parent) {
    std::vector<CamView*> views;
    for (Camera camera : Cameras::allCases) {
        const auto index = size_t(Cameras::raw(camera));
        views.push_back(new CamView(index < players.size() ? players[index].get() : nullptr, camera, parent));
    }
    return views;
}

bool holds(const std::vector<Camera>& cameras, Camera camera) {
    return std::find(cameras.begin(), cameras.end(), camera) != cameras.end();
}

void setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}
}  // namespace

// Members are initialised in the order the header declares them, not the order of this list.
// `bigBox` and `buf` must stay declared before the widgets that take them as parent.
CamGrid::CamGrid(const std::vector<std::unique_ptr<AbstractPlayer>>& players, QWidget* parent)
    : QWidget(parent),
      fourTile(new FourTile(players, this)),
      bigBox(new CutBox(this)),
      bigViews(makeViews(players, bigBox)),
      prevBtn(new Btn(QStringLiteral("⏮ Prev clip"), Btn::Style::deck, {}, bigBox)),
      nextBtn(new Btn(QStringLiteral("Next clip ⏭"), Btn::Style::deck, {}, bigBox)),
      clipInfo(new QLabel(bigBox)),
      buf(new CutBox(bigBox)),
      bufText(new QLabel(QStringLiteral("Loading..."), buf)),
      tileViews(makeViews(players, this)),
      hud(new HudView(bigBox)),
      compass(new CompassView(bigBox)),
      chevrons(new ChevronView(bigBox)),
      fsdPath(new PathView(bigBox)),
      live(new LiveBanner(bigBox)),
      onVideo(new OnVideoMenu(this)),
      visible_(Cameras::allCases.begin(), Cameras::allCases.end()) {
    setClipTips();
    bigBox->setFill(Qt::black);
    bigBox->setCut(18);
    bigBox->setAccentEdge(true);

    // The callbacks hold the wall through a QPointer, which turns null when the wall is destroyed,
    // so a late call does nothing.
    const QPointer<CamGrid> self(this);
    for (CamView* view : bigViews) {
        view->setBig(true);
        // Only the main camera's picture size enters the geometry, so a change in another view
        // needs no layout.
        view->onPictureSize = [self, camera = view->camera] {
            if (self && camera == self->main_) self->setNeedsLayout();  // the picture rectangle follows it
        };
        view->onClick = [self, camera = view->camera] {
            if (self && self->quad_ && self->onBig) self->onBig(camera);
        };
    }

    // The overlays below the clip row, in this order from the bottom.
    for (QWidget* overlay : std::initializer_list<QWidget*>{fsdPath, chevrons, hud, compass}) overlay->stackUnder(prevBtn);
    compass->onPick = [self](Camera camera) {
        if (self && self->onPick) self->onPick(camera);
    };
    compass->onRelease = [self] {
        if (self && self->onRelease) self->onRelease();
    };
    live->hide();
    onVideo->attach(this);

    clipInfo->setFont(Theme::body(13));
    setTextColor(clipInfo, Theme::dim);
    clipInfo->setAlignment(Qt::AlignCenter);
    buf->setCut(8);
    buf->setFill(Theme::rgb(0x12161A, 0.88));
    buf->hide();
    bufText->setFont(Theme::head(16));
    setTextColor(bufText, Theme::fg);

    for (CamView* tile : tileViews) {
        tile->onClick = [self, camera = tile->camera] {
            if (self && self->onPick) self->onPick(camera);
        };
        tile->onRelease = [self] {
            if (self && self->onRelease) self->onRelease();
        };
    }
    arrange();
}

void CamGrid::setClipTips() {
    prevBtn->tip = QStringLiteral("Previous clip ([ or P)");
    nextBtn->tip = QStringLiteral("Next clip (] or N)");
}

void CamGrid::setVisibleCameras(std::set<Camera> cameras) {
    visible_ = std::move(cameras);
    setNeedsLayout();
}

void CamGrid::setMainCamera(Camera camera) {
    main_ = camera;
    arrange();
}

void CamGrid::setQuad(bool on) {
    quad_ = on;
    arrange();
}

void CamGrid::setFourOffered(bool on) {
    fourOffered_ = on;
    setNeedsLayout();
}

std::vector<Camera> CamGrid::order() const {
    std::vector<Camera> cameras;
    for (Camera camera : Cameras::allCases)
        if (visible_.count(camera)) cameras.push_back(camera);
    return cameras;
}

// Numbers are places among the visible cameras, so they shift when one is hidden: without the
// first camera, the one that was number 2 becomes 1.
std::optional<int> CamGrid::numberOf(Camera camera) const {
    const std::vector<Camera> shown = order();
    const auto at = std::find(shown.begin(), shown.end(), camera);
    return at == shown.end() ? std::nullopt : std::optional<int>(int(at - shown.begin()) + 1);
}

std::optional<Camera> CamGrid::cameraNumbered(int n) const {
    const std::vector<Camera> shown = order();
    return n >= 1 && n <= int(shown.size()) ? std::optional<Camera>(shown[size_t(n - 1)]) : std::nullopt;
}

// Picks that are hidden are skipped rather than leaving a gap, so later picks move up a slot. With
// the back camera hidden, the starting picks give front, left repeater, right repeater, and the
// fourth slot goes to the first visible camera not yet listed.
std::vector<Camera> CamGrid::quadCams() const {
    const std::vector<Camera> shown = order();
    std::vector<Camera> cameras;
    for (Camera pick : picks_)
        if (holds(shown, pick) && !holds(cameras, pick)) cameras.push_back(pick);
    for (Camera camera : shown) {
        if (cameras.size() >= 4) break;
        if (!holds(cameras, camera)) cameras.push_back(camera);
    }
    if (cameras.size() > 4) cameras.resize(4);
    return cameras;
}

void CamGrid::swapIn(Camera camera) {
    std::vector<Camera> cameras = quadCams();
    if (cameras.empty() || holds(cameras, camera)) return;
    // The slot is held to the last entry, because the list can be shorter than four.
    cameras[size_t(std::min(int(cameras.size()) - 1, nextSlot_))] = camera;
    // Adding 3 modulo 4 steps back by one without going negative: 3, 2, 1, 0, then (0 + 3) % 4 =
    // 3.
    nextSlot_ = (nextSlot_ + 3) % 4;
    // The whole resolved list is kept, so cameras that had only filled free slots become picks and
    // hold their places at the next swap.
    picks_ = cameras;
    arrange();
}

CamGrid::OverlayRules CamGrid::overlayRules() const {
    return {quad_ ? 0.0 : 1.0, quad_ || order().size() < 6, main_};
}

// Sets visibility only; sizes and places follow in the posted layout. In single mode one big view
// shows and its strip tile is dimmed, while in quad mode no tile is dimmed.
void CamGrid::arrange() {
    const std::vector<Camera> quadList = quad_ ? quadCams() : std::vector<Camera>();
    for (Camera camera : Cameras::allCases) {
        const auto index = size_t(Cameras::raw(camera));
        bigViews[index]->setVisible(quad_ ? holds(quadList, camera) : camera == main_);
        tileViews[index]->setDimmed(!quad_ && camera == main_);
    }
    const OverlayRules rules = overlayRules();
    chevrons->setVisible(rules.linesAlpha > 0);
    fsdPath->setVisible(rules.linesAlpha > 0);
    compass->setVisible(!rules.compassHidden);
    compass->setActive(rules.compassActive);
    setNeedsLayout();
}

void CamGrid::relayout() {
    const qreal H = height();
    // The quad list is needed outside quad mode too, since the four-camera tile previews the same
    // cameras.
    const std::vector<Camera> shown = order(), quadList = quadCams();
    WallGeometry::Input input;
    input.wall = size();
    input.picture = bigViews[size_t(Cameras::raw(main_))]->pictureSize();
    input.quad = quad_;
    input.quadCount = int(quadList.size());
    input.stripCount = int(shown.size());
    input.fourOffered = fourOffered_;
    geometry_ = WallGeometry::compute(input);
    const WallGeometry& g = geometry_;

    // Each rectangle is converted with the height of its own parent: H for children of the wall,
    // `bh` for children of the box.
    bigBox->setGeometry(viewRect(g.box, H));
    const qreal bh = g.box.height();
    for (CamView* view : bigViews) view->setGeometry(viewRect(g.videoArea, bh));
    // Runs after every big view was given the full video area, so only the quad cameras are moved
    // to cells. Cell i belongs to slot i of the quad list.
    if (quad_)
        for (size_t i = 0; i < g.quadCells.size(); ++i)
            bigViews[size_t(Cameras::raw(quadList[i]))]->setGeometry(viewRect(g.quadCells[i], bh));
    layoutOverlays();

    for (CamView* tile : tileViews) tile->setVisible(holds(shown, tile->camera));
    // Numbers are set again at each layout because a change of visible cameras renumbers the
    // others. The tile and the big view of a camera must get the same one.
    for (size_t i = 0; i < shown.size(); ++i) {
        const size_t c = size_t(Cameras::raw(shown[i]));
        tileViews[c]->setNumber(numberOf(shown[i]));
        bigViews[c]->setNumber(numberOf(shown[i]));
        tileViews[c]->setGeometry(viewRect(g.tiles[i], H));
    }
    fourTile->setVisible(g.fourShown);
    fourTile->setCams(g.fourShown ? quadList : std::vector<Camera>());
    fourTile->setCurrent(quad_);
    if (g.fourShown) fourTile->setGeometry(viewRect(g.fourTile, H));

    // Last, so the callback finds the widgets placed and `wallGeometry()` current.
    if (onLayout) onLayout(*this);
}

// Hands the height to the two overlays that draw with it; no layout is needed, as their frames
// don't depend on it.
void CamGrid::setEditorHeight(double height) {
    editorHeight_ = height;
    chevrons->setEditorHeight(height);
    fsdPath->setEditorHeight(height);
}

// Works from the stored geometry, so `relayout` must have computed it first.
void CamGrid::layoutOverlays() {
    const WallGeometry& g = geometry_;
    const qreal bh = g.box.height();

    const QRect area = viewRect(g.videoArea, bh);
    chevrons->setGeometry(area);
    fsdPath->setGeometry(area);
    hud->setScale(g.overlayScale);
    hud->setGeometry(viewRect(g.card, bh));
    compass->setScale(g.overlayScale);
    compass->setGeometry(viewRect(g.compass, bh));

    // The label takes its text's size first, because the box around it and the text's place inside
    // are both worked out from that size.
    bufText->adjustSize();
    const QSizeF text = bufText->size();
    buf->setGeometry(viewRect(g.bufferBox(text), bh));
    bufText->move(viewRect(QRectF(WallGeometry::bufferTextOrigin(text), text), 40).topLeft());

    // The row is fitted to the present width of the clip text and of both buttons, so it has to be
    // worked out anew at each layout.
    const qreal infoWidth = QFontMetricsF(clipInfo->font()).horizontalAdvance(clipInfo->text());
    const WallGeometry::ClipRow row =
        g.clipRow(prevBtn->intrinsicSize().width(), nextBtn->intrinsicSize().width(), infoWidth);
    prevBtn->setGeometry(viewRect(row.prev, bh));
    clipInfo->setGeometry(viewRect(row.info, bh));
    nextBtn->setGeometry(viewRect(row.next, bh));

    live->move(viewRect(g.liveBanner(live->size()), bh).topLeft());
    onVideo->layout(g.buttonLine);
}

// Posting instead of laying out at once lets several setters be called in a row: the layout runs
// later from the event loop and sees their final state.
void CamGrid::setNeedsLayout() { QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest)); }

bool CamGrid::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) relayout();
    return QWidget::event(event);
}

// A resize is laid out directly, so the children don't lag behind the wall's new size.
void CamGrid::resizeEvent(QResizeEvent*) { relayout(); }
