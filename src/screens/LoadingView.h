#pragma once
#include "core/Camera.h"

#include <QRectF>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class Btn;
class MarkView;
class QTimer;
class QVariantAnimation;

// The usage tips the loading screen shows, one at a time.
class Tips {
public:
    static const std::array<QString, 8> all;
};

// The screen laid over the main window while a recording opens: the product mark and name,
// the recording's cameras with a check on each one that shows a picture, a stage line, the
// progress of a download with its Cancel button, a note after 8 s and a rotating tip. It
// swallows every click except Cancel's.
//
// The owner creates it over the window's content, sets the fields and callbacks below and ends
// it with fadeOut() (cameras ready) or removeFromSuperview() (at once). Either way the view
// then deletes itself, so the owner holds it through a QPointer. Its own 1/30 s timer starts
// when it is first shown and lives as long as the view. Main thread only.
class LoadingView : public QWidget {
    Q_OBJECT
public:
    // Download progress: files done of all files, bytes done of all bytes.
    struct Cloud {
        int files = 0;
        int total = 0;
        qint64 bytes = 0;
        qint64 totalBytes = 0;
    };

    explicit LoadingView(QWidget* parent = nullptr);

    // The owner's stage text; shown only when neither the cameras, a download nor `detail`
    // say something.
    QString status;
    // How many cameras already show a picture; none counts as 0.
    std::function<int()> cameras;
    // The owner's current stage text, when it has one (an empty text counts).
    std::function<std::optional<QString>()> detail;
    // Called once the fade-out has finished, just before the view removes itself; never
    // after removeFromSuperview().
    std::function<void()> onDissolve;
    // The Cancel button's action.
    std::function<void()> onCancel;
    // The second line, shown once the screen has been up for 8 s.
    QString note = QStringLiteral("A big drive takes a little longer the first time.");

    // The recording's cameras in the order they are listed; none until known.
    const std::optional<std::vector<Camera>>& present() const { return present_; }
    void setPresent(std::optional<std::vector<Camera>> cameras);
    // Setting progress shows the Cancel button; none hides it.
    const std::optional<Cloud>& cloud() const { return cloud_; }
    void setCloud(std::optional<Cloud> cloud);
    // Opaque theme background even while the window's glass look is on.
    bool solid() const { return solid_; }
    void setSolid(bool on);

    // Says "Ready", lights the remaining cameras one per 4 steps, waits 0.35 s and fades out
    // over 0.3 s, then calls onDissolve and removes the view. Under Reduce Motion the mark
    // lights at once and the fade starts without the wait. Only the first call counts.
    void fadeOut();
    // Stops the timers and removes the view at once, without onDissolve.
    void removeFromSuperview();

    // One animation step at `elapsed` seconds after the view was first shown: eases the
    // shown camera count toward cameras(), lights the mark, picks the stage line, the note
    // and the tip, and redraws. The view's timer calls it 30 times a second; nothing once
    // fadeOut() was called.
    void tick(double elapsed);

    MarkView* mark() const { return mark_; }
    Btn* cancelBtn() const { return cancelBtn_; }
    QString stage() const { return stage_; }
    double shown() const { return shown_; }
    int tipIndex() const { return tipIndex_; }
    bool showNote() const { return showNote_; }

    // The camera tiles of `count` cameras in a view of `size` (widget coordinates): at most
    // 150 wide, 14 apart, the row at most 820 wide and centred 78 below the middle.
    static std::vector<QRectF> tiles(QSizeF size, int count);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();
    void fadeStep();
    void dissolve();
    int presentCount() const { return present_ ? int(present_->size()) : 0; }
    void paintTiles(QPainter& p) const;
    void paintProgress(QPainter& p, QPointF c) const;

    std::optional<std::vector<Camera>> present_;
    std::optional<Cloud> cloud_;
    bool solid_ = false;
    MarkView* mark_;
    Btn* cancelBtn_;
    QTimer* timer_;       // the tick
    QTimer* fadeTimer_;   // lights the remaining cameras after fadeOut()
    QVariantAnimation* fader_ = nullptr;
    double started_;      // host clock: built, then first shown
    double elapsed_ = 0;  // at the last step, for the pulses
    double shown_ = 0;
    int tipIndex_;
    bool leaving_ = false;
    bool gone_ = false;   // removed; nothing more may run
    QString stage_ = QStringLiteral("Opening the recording");
    bool showNote_ = false;
};
