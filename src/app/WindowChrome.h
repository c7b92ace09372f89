#pragma once
#include "app/KeyWindow.h"
#include "app/OwnedViews.h"
#include "app/StatusLine.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class CutBox;
class GlassPlate;
class QAction;
class NativeApp;
class QLabel;
class QMenuBar;
class TabsFlow;

// The main window and its frame: the window, its content view (the window-wide drop target),
// the brand row, the sidebar panel, the camera holder, the transport bar, the timeline box with
// its info line, and the status line; where every view goes at every size; the adjustable
// heights of that layout; and the fade of the chrome while the first recording opens. The
// other parts make the views they drive and hand them in once (`Pieces`); this object only
// places them. Main thread only.
class WindowChrome : public QObject {
    Q_OBJECT
public:
    explicit WindowChrome(NativeApp& app);
    ~WindowChrome() override;

    static constexpr double arrive = 0.7;  // seconds of the chrome's fade in

    // The views of the other parts, by where they go.
    struct Pieces {
        std::vector<QWidget*> header;    // right of the brand row, in order
        TabsFlow* tabs = nullptr;        // the sidebar below "CLIPS": the filter tabs,
        QWidget* calendar = nullptr;     //   the month calendar,
        QWidget* list = nullptr;         //   the recordings list
        QWidget* emptyCard = nullptr;    // fills the camera holder
        QWidget* dropCard = nullptr;     // covers the content view, raised above it all when shown
        std::vector<QWidget*> bar;       // the transport bar, left to right
        QWidget* barStretch = nullptr;   //   the one of them that takes the free width
        QWidget* keptBar = nullptr;      // the timeline box: the kept-piece bar,
        QWidget* incBar = nullptr;       //   the incident bar,
        std::vector<QWidget*> selTools;  //   the selection tools right of the info line,
        QWidget* timeline = nullptr;     //   the timeline
        QWidget* lanes = nullptr;        // developer builds: the annotation lanes above the
                                         //   transport bar, as high as their size hint
    };

    // Start-up, in this order: the window (a `KeyWindow` titled "Zentrel"), its menu bar, the
    // view tree, then the window brought up at its content size.
    void makeWindow();
    void setMenuBar(QMenuBar* bar);
    void buildLayout(const Pieces& pieces);
    void showWindow();
    // Raises the window and gives it the keyboard.
    void bringToFront();
    // The developer demo's placement: the window's frame of `frame` size 60 from the left and
    // 70 below the top of the first screen, raised. The window's content rectangle (all of it
    // inside the window manager's decoration, the in-window menu bar included) measured from
    // that screen's top-left; none without a screen.
    std::optional<QRect> placeForDemo(QSize frame);
    // The window and everything in it go; the controller's parts stay.
    void closeWindow();

    KeyWindow* window() const { return window_.get(); }
    QWidget* contentView() const { return window_ ? window_->contentView() : nullptr; }
    // The menu item that reads "Enter Full Screen", and "Exit Full Screen" while the window is.
    void trackFullScreen(QAction* item);

    // Places every view for the content view's current size; runs on every resize and when a
    // view that sizes itself changes.
    void relayout();
    // The adjustable heights of the layout (see MainLayout::Sizes); each change lays out again.
    double calHeightC() const { return calHeightC_; }
    void setCalHeightC(double height);
    double tlHeight() const { return tlHeight_; }
    void setTlHeight(double height);
    double tlTop() const { return tlTop_; }
    double keptH() const { return keptH_; }
    void setKeptH(double height);
    double incH() const { return incH_; }
    void setIncH(double height);

    // The status line, shared by every part.
    StatusLine& status() { return status_; }
    const StatusLine& status() const { return status_; }
    // The timeline box's info line.
    QLabel* tlInfo() const { return tlInfo_; }
    // Hides the info line while it is empty and puts the timeline row 46 below the box's top.
    void updateTlRow();

    // Views of other parts placed here: the camera wall fills the holder; the cover (the
    // loading view) lies over the content from 10 above the sidebar down; the banner hangs 46
    // below the top, centred. Each stays placed while it lives.
    void setWall(QWidget* wall);
    void setCover(QWidget* cover);
    void setBanner(QWidget* banner);

    // The transport bar, hidden until a recording is shown.
    void showBar();
    // The views hidden while the first recording opens, the camera wall last when placed.
    std::vector<QWidget*> chromeParts() const;
    void hideChrome();
    // Fades the hidden chrome in over `arrive` seconds (at once with reduced motion).
    void revealChrome();

    // The glass backdrop. With the glass look on (Theme::glassOn) a GlassPlate lies under every
    // other view of the content view, which then paints nothing of its own; with it off the
    // content view fills with the theme's background and there is no plate. The window stays
    // opaque either way: the plate paints what the glass shows. Runs at start-up and on every
    // Theme::edgesChanged; each run makes a new plate.
    void applyGlass();
    // The plate's material as strong as the stored glass amount; on Theme::glassAmountChanged.
    void setGlassAmount();
    // Lights the glass panels (the sidebar and the timeline box) from the point against the
    // window's place on its screen; on every move of the window, while the glass look is on and
    // motion is not to be reduced.
    void tiltGlass();
    // That point in content coordinates (y down) for a window framed `frame` on a screen
    // `screen`: a window at the screen's bottom left is lit from its top right, one at the top
    // right from its bottom left. Not clamped: a window partly off the screen is lit from
    // beyond its edge.
    static QPointF lightPoint(const QRect& screen, const QRect& frame, const QSizeF& content);
    GlassPlate* glassPlate() const;

    QWidget* holder() const { return holder_; }
    CutBox* sideView() const { return sideView_; }
    QWidget* headRView() const { return headRView_; }
    QWidget* barStack() const { return barStack_; }
    CutBox* tlBox() const { return tlBox_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBrandRow(QWidget* content);
    void retitleFullScreen();

    NativeApp& app_;
    OwnedViews made_;
    std::unique_ptr<KeyWindow> window_;
    QWidget* const holder_;    // holds the camera wall, and the empty card while none is shown
    QWidget* const barStack_;  // the transport bar
    StatusLine status_;
    QLabel* const tlInfo_;
    CutBox* const tlBox_;       // the panel around the timeline
    CutBox* const sideView_;    // the sidebar
    QWidget* const headRView_;  // the header's action buttons
    QWidget* const selTools_;   // the selection tools row
    QLabel* const clipsLabel_;
    QWidget* brandRow_ = nullptr;
    QList<QWidget*> aboutLinks_;  // the icon, title and edition label
    Pieces pieces_;
    QPointer<QWidget> wall_;
    QPointer<QWidget> cover_;
    QPointer<QWidget> banner_;
    QPointer<QAction> fullScreenItem_;
    QPointer<GlassPlate> glassPlate_;
    double calHeightC_ = 0;
    double tlHeight_ = 0;
    double tlTop_ = 10;
    double keptH_ = 0;
    double incH_ = 0;
};
