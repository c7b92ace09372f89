#pragma once
#include "core/Telemetry.h"

#include <QSizeF>
#include <QString>
#include <QWidget>
#include <optional>

class OverlayPicture;
class QPainter;

// The driving-data card over the camera wall's big picture: one dark bar across the picture's
// width with the brake pedal, gear, driver-assist label, turn arrows, speed, steering wheel
// and accelerator, under a line with the heading's compass point and the place; or, for a clip
// without driving data, a small centred panel saying why. It decides nothing: the main
// window's tick writes its fields and asks for a redraw (at most 15 a second). The static
// draw() paints the same card into any painter. Transparent to the pointer. Main thread only.
class HudView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal stripBar = 46;  // the bar's height, card units
    static constexpr qreal stripTop = 28;  // the text band above it
    static constexpr bool strip = true;    // laid out as the full-width strip

    // What the card shows.
    struct Card {
        std::optional<Telemetry::Sample> sample;  // none: nothing, or the no-data panel
        QString place;                            // street and town; empty hides it
        qreal scale = 1;                          // every length below is in card units times this
        std::optional<QString> noData;            // why the clip shows no data
        bool blinkOn = true;                      // a signalled arrow lights only while true
    };

    // Draws `card` into a view of `size` (points); reads the "heading" and "trend" settings.
    static void draw(QPainter& p, QSizeF size, const Card& card);
    // The card form's height: the no-data panel's (40, 58 with a place) or the card's.
    static qreal formHeight(const Card& card);
    // The speed in miles per hour, rounded half away from zero; empty for a speed that is not
    // a usable number.
    static QString speedText(float metresPerSecond);
    // The line above the bar: the heading's compass point (with the "heading" setting, for a
    // sample with a position) and the place, three spaces apart.
    static QString topLine(const Card& card);

    explicit HudView(QWidget* parent = nullptr);

    // Setting a field does not redraw; the writer calls redraw().
    const Card& card() const { return card_; }
    void setSample(std::optional<Telemetry::Sample> sample) { card_.sample = std::move(sample); }
    void setPlace(const QString& place) { card_.place = place; }
    void setScale(qreal scale) { card_.scale = scale; }
    void setNoData(std::optional<QString> reason) { card_.noData = std::move(reason); }
    void setBlinkOn(bool on) { card_.blinkOn = on; }
    void redraw();

    QSize sizeHint() const override;
    const OverlayPicture& picture() const { return *picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QByteArray state() const;
    QRect bounds() const;

    Card card_;
    OverlayPicture* const picture_;
};
