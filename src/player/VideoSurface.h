#pragma once
#include "media/AbstractPlayer.h"
#include "media/ColorCurve.h"
#include "player/PictureFeed.h"

#include <QPointer>
#include <QWidget>

// Paints one player's current picture over black, fitted or filling the view with the overflow
// clipped. Pictures are converted at the size shown (device pixels) by the player's
// `PictureFeed`, off the main thread and once for every surface that shows the same, and copied
// onto whole pixels as they are, black filling only what they leave uncovered; a hidden surface
// asks for nothing.
class VideoSurface : public QWidget {
    Q_OBJECT
public:
    enum class Gravity { fit, fill };
    // Red, green and blue lookup tables applied to the shown picture (the colour curve).
    using ColorTables = ColorCurve::Tables;
    static ColorTables identityTables() { return ColorCurve::identity(); }

    explicit VideoSurface(QWidget* parent = nullptr);
    ~VideoSurface() override;

    void setPlayer(AbstractPlayer* player);
    AbstractPlayer* player() const { return player_; }
    void setGravity(Gravity gravity);
    Gravity gravity() const { return gravity_; }
    void setColorTables(const ColorTables& tables);
    const ColorTables& colorTables() const { return tables_; }
    // The picture's opacity over the black background (1 by default).
    void setOpacity(qreal opacity);
    qreal opacity() const { return opacity_; }

    // What the player shows is there: a picture, or a stretch without footage (black).
    bool readyForDisplay() const { return player_ && (player_->currentFrame() || player_->footageMissing()); }

    // Where the whole picture lies in the view (it may reach outside when filling); empty when
    // the player's picture size is unknown.
    QRectF pictureRect() const;

    // What the last paint showed: the converted picture (null for black) and how many distinct
    // decoded pictures it has painted (for benchmarks and tests).
    const QImage& shownPicture() const { return shown_; }
    int64_t picturesShown() const { return picturesShown_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // What to ask the feed for to paint `visible` of the picture; none when nothing would show.
    std::optional<PictureFeed::Wish> wishFor(const AVFrame& picture, QRectF visible) const;

    QPointer<AbstractPlayer> player_;
    QPointer<PictureFeed> feed_;
    Gravity gravity_ = Gravity::fit;
    ColorTables tables_ = identityTables();
    bool identity_ = true;
    qreal opacity_ = 1;
    QImage shown_;
    uint64_t shownFrame_ = 0;
    int64_t picturesShown_ = 0;
};
