#pragma once
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QRect>
#include <functional>

#include <QDataStream>
#include <QIODevice>

class QPainter;
class QTimer;
class QWidget;

// What an overlay over the video shows, kept as one picture. After request() the picture is
// drawn again, at most `rate` times a second, unless `state` (what the content depends on)
// and the view's size are as they were at the last drawing: `bounds` says where the content
// lies in the view (empty: nothing to show), then `draw` paints it in the view's coordinates.
// The view's paint event only copies the kept picture, so the video repainting underneath
// costs a copy, not a redraw, and a view that shows nothing, or the same as before, costs
// nothing. A hidden view draws nothing until it is shown again. Main thread only.
class OverlayPicture : public QObject {
public:
    OverlayPicture(QWidget* view, double rate, std::function<QByteArray()> state, std::function<QRect()> bounds,
                   std::function<void(QPainter&)> draw);

    // The content may have changed.
    void request();
    // From the view's paint event.
    void paint(QPainter& p) const;
    // Where the kept picture lies in the view; empty when it shows nothing.
    QRect shown() const { return shown_; }
    // Pictures drawn so far.
    int draws() const { return draws_; }
    // A request came too soon after the last drawing and waits for its turn.
    bool pending() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void redraw();

    QWidget* const view_;
    const double interval_;  // seconds between drawings, at least
    const std::function<QByteArray()> state_;
    const std::function<QRect()> bounds_;
    const std::function<void(QPainter&)> draw_;
    QTimer* const pending_;  // a request that came too soon, answered when it fires
    double last_ = -1e9;     // host time of the last drawing
    bool stale_ = false;     // asked for while hidden
    QByteArray drawnState_;  // the state and size of the kept picture
    QSize drawnSize_;
    QRect shown_;
    QImage image_;
    int draws_ = 0;
};

// The values a picture depends on, as OverlayPicture compares them.
template <class... Values>
QByteArray pictureState(const Values&... values) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    (out << ... << values);
    return bytes;
}
