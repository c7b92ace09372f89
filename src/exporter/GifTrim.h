#pragma once
#include "core/Core.h"

#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class PreviewPlayer;
class PreviewView;
class QTimer;
class RangeBar;
class WrapLabel;

// The GIF stretch picker: a looping, muted preview of the footage offered (its own player and
// composition, the bare video), a range bar over it on which the stretch is chosen (at most
// Stills::gifMax, Stills::gifStart at first), and a line with the stretch's length, start and
// rough size. Dragging an end pauses on the picture at that end; the release loops the stretch
// again. Main thread only.
class GifTrim : public QWidget {
    Q_OBJECT
public:
    // Offers `pieces` laid end to end; `base` is the time they start at (seconds on the
    // recording, or on the edit), `at` the playhead's offset into them.
    GifTrim(std::vector<Core::Piece> pieces, double base, double at, QWidget* parent = nullptr);
    ~GifTrim() override;

    // The chosen stretch as pieces of the files.
    std::vector<Core::Piece> pieces() const;
    // Pauses the preview for good; the owner calls it before it lets the picker go.
    void stop();
    // The preview in the export's shape (PreviewView::setShape): wide at first.
    void setShape(bool vertical);

    RangeBar* bar() const { return bar_; }
    PreviewView* picture() const { return picture_; }
    PreviewPlayer* player() const { return player_; }
    QString info() const;
    double total() const { return total_; }
    bool held() const { return held_; }
    // The picture at a dragged end is still being sought: later drags wait for it.
    bool seeking() const { return seeking_; }

private:
    void drag(double a, double b);
    // Seeks to the end last dragged: one seek at a time, the targets that came meanwhile dropped
    // but the newest, so the held picture always ends on the handle.
    void chase();
    void loop();
    void watch();
    void describe();

    const std::vector<Core::Piece> source_;
    const double base_;
    const double total_;
    PreviewView* const picture_;
    RangeBar* const bar_;
    WrapLabel* const info_;
    PreviewPlayer* const player_;
    QTimer* const watch_;
    std::pair<double, double> was_{0, 0};
    std::optional<double> wanted_;  // the dragged end not yet sought
    bool seeking_ = false;
    bool held_ = false;
};
