#pragma once
#include <QImage>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

// The picture zoom insets magnify: a camera file's picture at a moment, at the video's own
// size, grabbed off the main thread one at a time. Main thread only, but for the grab itself.
class VellGrab : public QObject {
    Q_OBJECT
public:
    // Grabs `file` `at` seconds into it, unless a grab runs or the last one was of this moment
    // (a failed grab is not tried again for it).
    void fetch(const QString& file, double at);
    // The picture goes, and a grab under way is not this one's: the same moment is grabbed again.
    void forget();

    const QImage& frame() const { return frame_; }
    bool busy() const { return busy_; }
    // After a picture arrived.
    std::function<void()> onFrame;

private:
    QImage frame_;
    QString file_;
    double at_ = -1;
    bool busy_ = false;
    std::int64_t generation_ = 0;  // moved on by forget()
};
