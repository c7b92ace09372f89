#pragma once
#include "core/TurnFinder.h"
#include "player/EditorSpace.h"
#include "player/FSDPath.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class OverlayPicture;
class QTimer;

// The self-driving path drawn live over the camera wall's big picture, from the track its
// owner feeds it and the camera pitch of the clip under the playhead
// (PitchStore). Redraws at most 30 times a second, and runs its animation only while playback
// runs. Transparent to the pointer. Main thread only.
class PathView : public QWidget {
    Q_OBJECT
public:
    struct Feed {
        // The recording's track, shared: the feed is asked up to 30 times a second.
        std::shared_ptr<const std::vector<TurnFinder::P>> data;
        double time = 0;                  // the playhead, seconds on the timeline
        bool playing = false;
        std::optional<QString> clip;      // the front file under the playhead
        double into = 0;                  // the playhead's time within that file
    };

    explicit PathView(QWidget* parent = nullptr);

    // Installed with the wall by its owner.
    std::function<Feed()> feed;
    // The height of the editor space the picture space is centred in (EditorSpace); nothing is
    // drawn unless it is the picture's own 938. The wall passes on the one its owner measured.
    double editorHeight() const { return editorHeight_; }
    void setEditorHeight(double height);

    // The wall's main picture is the front camera's; nothing is drawn otherwise.
    bool onFront() const { return onFront_; }
    void setOnFront(bool on);
    // Redraws, and animates while the feed says playback runs.
    void refresh();
    bool animating() const { return timer_ != nullptr; }
    const OverlayPicture& picture() const { return *picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What the feed and the pitch store answered for the drawing under way.
    struct Now {
        Feed feed;
        double lift = 0;
    };
    QByteArray state();
    QRect bounds();
    void draw(QPainter& p) const;
    void step();

    bool onFront_ = true;
    double editorHeight_ = EditorSpace::pictureHeight;
    QTimer* timer_ = nullptr;
    std::optional<Now> now_;                // found by state(), for bounds()
    std::optional<FSDPath::Shape> shape_;  // found by bounds(), for draw()
    OverlayPicture* const picture_;
};
