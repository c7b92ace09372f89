#pragma once
#include "core/Camera.h"
#include "player/EditorSpace.h"
#include "player/WallGeometry.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class AbstractPlayer;
class Btn;
class CamView;
class ChevronView;
class CompassView;
class CutBox;
class FourTile;
class HudView;
class LiveBanner;
class OnVideoMenu;
class PathView;
class QLabel;

// The camera wall: on the left the big-picture box with the main camera big (or four cameras in
// quad mode) and the overlays over it; on the right the strip of numbered tiles, one per visible
// camera, optionally headed by the four-camera tile. Every camera is shown twice over the same
// player: a big view and a strip tile. The wall arranges and lays out; what a click means is the
// owner's, told through `onPick`, `onBig` and `onRelease`. Made once per opened recording from the
// engine's players. Main thread only.
//
// The big-picture box stacks, bottom to top: the six big views; the self-driving path and the
// turn-signal chevrons (frames: the video area A; the annotation canvas goes directly above the
// chevrons); the driving-data card (`WallGeometry::card`, scale `overlayScale`); the compass
// (`WallGeometry::compass`); `prevBtn`, `nextBtn`, `clipInfo`; `buf`; the live-cut banner
// (`WallGeometry::liveBanner`); the Display button (placed from `buttonLine`). All take their
// frames from `wallGeometry()` through `viewRect` with the box's height. In quad mode the path
// and chevrons are hidden, and so is the compass there or with fewer than six cameras.
class CamGrid : public QWidget {
    Q_OBJECT
public:
    // `players` indexed by the camera's value, as the engine holds them.
    explicit CamGrid(const std::vector<std::unique_ptr<AbstractPlayer>>& players, QWidget* parent = nullptr);


    // Made in stacking order: the four-camera tile, the box with the big views and the
    // overlays, then the strip tiles.
    FourTile* const fourTile;               // its onClick is the owner's
    CutBox* const bigBox;
    const std::vector<CamView*> bigViews;   // by camera value, `big` set
    Btn* const prevBtn;                     // actions are the owner's
    Btn* const nextBtn;
    QLabel* const clipInfo;                 // text written by the owner
    CutBox* const buf;                      // the buffering box, hidden until the owner shows it
    QLabel* const bufText;
    const std::vector<CamView*> tileViews;  // by camera value
    // The live overlays over the big picture; the owner feeds them.
    HudView* const hud;
    CompassView* const compass;             // its picks reach onPick, their releases onRelease
    ChevronView* const chevrons;
    PathView* const fsdPath;
    LiveBanner* const live;                 // hidden until the owner shows it
    OnVideoMenu* const onVideo;

    std::function<void(Camera)> onBig;      // a big view was pressed in quad mode
    std::function<void(Camera)> onPick;     // a strip tile (or a compass camera) was pressed
    std::function<void()> onRelease;        // ... and released (over a tile, or after a compass pick)
    // Called at the end of every layout; whoever installs the wall lays the annotation canvas
    // over the big-picture box from it.
    std::function<void(CamGrid&)> onLayout;

    // The editor height of the annotation workspace (EditorSpace), which the chevrons and the
    // path line up with; 938 until the owner measures the camera shown big.
    double editorHeight() const { return editorHeight_; }
    void setEditorHeight(double height);

    // Cameras with footage in this recording; all six at first. A change re-lays out; big views
    // and dimming follow at the next arrange().
    const std::set<Camera>& visibleCameras() const { return visible_; }
    void setVisibleCameras(std::set<Camera> cameras);
    Camera mainCamera() const { return main_; }
    void setMainCamera(Camera camera);
    bool quad() const { return quad_; }
    void setQuad(bool on);
    // The strip may offer the four-camera tile (shown only with four cameras or more).
    bool fourOffered() const { return fourOffered_; }
    void setFourOffered(bool on);

    // The visible cameras in camera order.
    std::vector<Camera> order() const;
    // The number a camera goes by on this wall, on its chips and tooltips and for the number
    // keys: its place in order(), from 1; none for a camera not shown.
    std::optional<int> numberOf(Camera camera) const;
    // The visible camera that goes by number `n`; none past the last.
    std::optional<Camera> cameraNumbered(int n) const;
    // The cameras of quad mode in slot order: the visible picks, then other visible cameras in
    // camera order, up to four.
    std::vector<Camera> quadCams() const;
    // Puts a camera not shown in quad mode into it, replacing slots 3, 2, 1, 0, 3... in turn.
    void swapIn(Camera camera);

    // Shows and dims the views for the main camera and quad mode, then re-lays out.
    void arrange();
    // Lays out box, views, overlays and strip from the wall's size.
    void relayout();
    // The geometry of the last layout.
    const WallGeometry& wallGeometry() const { return geometry_; }

    // What arrange() decides for the overlays over the big picture.
    struct OverlayRules {
        qreal linesAlpha = 1;       // the chevrons and the self-driving path: 0 in quad mode
        bool compassHidden = false; // in quad mode, or with fewer than six visible cameras
        Camera compassActive = Camera::front;
    };
    OverlayRules overlayRules() const;

    void setClipTips();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setNeedsLayout();
    void layoutOverlays();

    std::set<Camera> visible_;
    Camera main_ = Camera::front;
    bool quad_ = false;
    std::vector<Camera> picks_{Camera::front, Camera::back, Camera::leftRepeater, Camera::rightRepeater};
    int nextSlot_ = 3;
    bool fourOffered_ = false;
    double editorHeight_ = EditorSpace::pictureHeight;
    WallGeometry geometry_;
};
