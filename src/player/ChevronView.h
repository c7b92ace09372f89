#pragma once
#include "core/TurnFinder.h"
#include "player/EditorSpace.h"

#include <QPainterPath>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class OverlayPicture;
class QTimer;

// The turn-signal chevrons: while the car signals a turn under FSD, five glowing blue chevrons
// ripple across the front camera's picture towards the turn, once a second. The view draws them
// live over the camera wall's big picture; the statics draw the same picture into any painter
// whose transform maps the front camera's 1448 x 938 picture space (y down) onto its target,
// from any thread, and keep no state, so exports burn in what the viewer shows.
class ChevronView : public QWidget {
    Q_OBJECT
public:
    // The manoeuvre under the playhead, the playhead in seconds and whether playback runs.
    struct Now {
        Turn turn;
        double time = 0;
        bool playing = false;
    };

    static constexpr int count = 5;
    static constexpr std::array<double, count> strength{0.62, 0.52, 0.42, 0.32, 0.22};

    // The five chevrons of one side (dir below 0: the left-turn set), innermost first, each at
    // its peak strength when settled, else at alpha(k, t). px is device pixels per picture
    // unit: it scales the glows, which are measured in device pixels.
    static void render(QPainter& p, int dir, double t, bool settled, qreal px);
    // Chevron `index` (0 outermost ... 4 innermost; anything else traps) at full opacity.
    static void one(QPainter& p, int dir, int index, qreal px);
    // The opacity of chevron k at t: it lights 32 ms after the one outside it, reaches full
    // strength 0.14 s later and fades out by 0.8 s into the second.
    static double alpha(int k, double t);
    // The blink phase of the turn-signal lamps: on during the first half of every second.
    static bool flashing(double t);
    // Chevron `index`'s outline in picture space.
    static QPainterPath outline(int dir, int index);

    explicit ChevronView(QWidget* parent = nullptr);

    // Installed with the wall by its owner; answers nothing when no turn is current.
    std::function<std::optional<Now>()> turn;
    // The height of the editor space the picture space is centred in (EditorSpace); the wall
    // passes on the one its owner measured.
    double editorHeight() const { return editorHeight_; }
    void setEditorHeight(double height);

    // A developer's test signal (-1 left, +1 right, 0 none): ripples from the moment it is set.
    int testSignal() const { return testSignal_; }
    void setTestSignal(int signal);
    // The wall's main picture is the front camera's; nothing is drawn otherwise.
    bool onFront() const { return onFront_; }
    void setOnFront(bool on);
    // Starts the animation when there is something to animate and redraws.
    void refresh();
    // Draws again (at most 30 times a second).
    void redraw();
    // Whether the animation timer runs.
    bool animating() const { return timer_ != nullptr; }
    const OverlayPicture& picture() const { return *picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Drawn {
        int dir = 0;
        double time = 0;
        bool settled = false;
    };
    // Each chevron of one side drawn once at full opacity for the view's size, as exports draw
    // them; a frame only lays them over each other at their opacities.
    struct Sprites {
        int dir = 0;
        QSize size;
        qreal dpr = 0;
        double editorHeight = 0;
        std::array<QImage, count> images;
        std::array<QRect, count> rects;
    };
    std::optional<Drawn> current() const;
    QByteArray state() const;
    QRect bounds() const;
    const Sprites& sprites(int dir);
    void draw(QPainter& p);
    void start();
    void step();

    int testSignal_ = 0;
    bool onFront_ = true;
    double editorHeight_ = EditorSpace::pictureHeight;
    double testStart_ = 0;
    QTimer* timer_ = nullptr;
    Sprites sprites_;
    OverlayPicture* const picture_;
};
