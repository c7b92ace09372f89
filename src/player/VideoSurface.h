#pragma once
#include "media/AbstractPlayer.h"
#include "media/ColorCurve.h"
#include "media/FrameScaler.h"

#include <QPointer>
#include <QWidget>

// Paints one player's current picture over black, fitted or filling the view with the overflow
// clipped. Pictures are converted only at the size shown (device pixels), once per picture
// shown; several surfaces may show one player.
class VideoSurface : public QWidget {
    Q_OBJECT
public:
    enum class Gravity { fit, fill };
    // Red, green and blue lookup tables applied to the shown picture (the colour curve).
    using ColorTables = ColorCurve::Tables;
    static ColorTables identityTables() { return ColorCurve::identity(); }

    explicit VideoSurface(QWidget* parent = nullptr);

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage convert(const VideoFrame& frame, QRectF visible);

    QPointer<AbstractPlayer> player_;
    Gravity gravity_ = Gravity::fit;
    ColorTables tables_ = identityTables();
    bool identity_ = true;
    qreal opacity_ = 1;
    FrameScaler scaler_;
    // The last conversion, reused while the same picture is shown at the same place and size.
    struct Cache {
        uint64_t frame = 0;
        QRect source;
        QSize size;
        QImage image;
    } cache_;
};
