#pragma once
#include "core/Camera.h"
#include "player/Balance.h"

#include <QPainterPath>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class AbstractPlayer;
class ChipLabel;
class QLabel;
class QTimer;
class TileDecor;
class VideoSurface;

// One camera's live picture: a big view in the wall's big-picture box or a tile of its strip.
// It draws the player's video over black with the camera chip in its top-left corner; a tile
// also gets the cut-corner masks, the outline of the edges look, the activity bars and a delayed
// tooltip. Presses and releases go to the owner, who decides what they mean. Main thread only.
class CamView : public QWidget {
    Q_OBJECT
public:
    // The picture space shared with the overlays and exports: the front camera's frame.
    static constexpr QSize defaultPictureSize{1448, 938};

    CamView(AbstractPlayer* player, Camera camera, QWidget* parent = nullptr);
    ~CamView() override;

    VideoSurface* const playerLayer;   // the picture, fitted
    ChipLabel* const chip;
    const Camera camera;
    QLabel* const prep;                // "Preparing...", hidden until the owner shows it

    std::function<void()> onClick;     // a press
    std::function<void()> onRelease;   // a release
    std::function<void()> onPictureSize;  // the player's picture changed shape (a clip of another size)

    // One value per horizontal bucket of a tile, 0 to 1; drawn at the next layout.
    const std::vector<double>& bars() const { return bars_; }
    void setBars(std::vector<double> bars);
    // The number in the chip and the tooltip; unset shows the camera's value plus 1.
    std::optional<int> number() const { return number_; }
    void setNumber(std::optional<int> number);
    int shownNumber() const { return number_.value_or(Cameras::raw(camera) + 1); }
    // The colour balance of the clip shown; only a real change touches the picture.
    const std::optional<Balance::Curve>& balance() const { return balance_; }
    void setBalance(std::optional<Balance::Curve> curve);
    // The clip under the playhead has no file of this camera (the owner's word).
    bool noFootage() const { return noFootage_; }
    void setNoFootage(bool on);
    // The chip says "no footage": the owner's word, or the player shows a stretch it cannot
    // play (a file without its index, cut short, undecodable or gone).
    bool showsNoFootage() const { return noFootage_ || footageLost_; }
    bool big() const { return big_; }
    void setBig(bool on);
    // The camera is the one shown big: the picture at 0.4 and a dim chip.
    bool dimmed() const { return dimmed_; }
    void setDimmed(bool on);

    // The upright size of the player's pictures; 1448 x 938 while it is unknown.
    QSize pictureSize() const;

    // Rebuilds the chip from the number, camera, big, dimmed and no-footage state.
    void restyle();
    // Places picture, masks, preparing text, bars, outline and chip.
    void relayout();

    // The bars of `values` on a tile `width` wide, standing on the bottom edge (unflipped: y 0
    // is the bottom); values below 0.06 draw nothing.
    static QPainterPath barsPath(const std::vector<double>& values, qreal width);
    // "Cut to <label> at the playhead (<n>)".
    static QString tipText(Camera camera, int number);
    const TileDecor* decor() const { return decor_; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setNeedsLayout();
    void cancelTip();
    // Follows the player's picture: its shape and whether it has footage.
    void followPlayer();

    TileDecor* const decor_;
    QTimer* const tipTimer_;        // owned by the view: it never fires once the view is gone
    QPointer<QWidget> shownTip_;    // the tooltip this view put up
    std::vector<double> bars_;
    std::optional<int> number_;
    std::optional<Balance::Curve> balance_;
    bool noFootage_ = false;
    bool footageLost_ = false;
    QSize shownSize_;
    bool big_ = false;
    bool dimmed_ = false;
};
