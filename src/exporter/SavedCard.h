#pragma once
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class CutBox;
class MarkView;
class QTimer;
class QVariantAnimation;

// The card a finished export shows over the window: a dimmed layer with a centred panel that
// lights the product mark facet by facet, then fades in "SAVED", the ready message, the file
// name and two buttons one after another while sparks fly out of the mark. "Show in Folder"
// reveals the file in the file manager; "Back to editor", a press outside the panel, Escape
// (dismiss) or 10 s without the pointer on the panel take it away. With reduce motion the card
// shows at once, fully lit, without sparks. It swallows the pointer. Main thread only.
class SavedCard : public QWidget {
    Q_OBJECT
public:
    // Shows the card for `path` over `content` (the window's content view), removing any card
    // already there at once. Nothing without `content`.
    static SavedCard* show(const QString& path, QWidget* content);
    // Starts the leaving of the card on `content`; false when there is none or it is already
    // leaving.
    static bool dismiss(QWidget* content);
    // "GIF" for a ".gif" path, "photo" for ".png", else "video".
    static QString kindOf(const QString& path);

    explicit SavedCard(const QString& path, QWidget* parent = nullptr);

    CutBox* card() const { return card_; }
    MarkView* mark() const { return mark_; }
    const std::vector<QWidget*>& words() const { return words_; }
    double age() const { return age_; }
    bool leaving() const { return leaving_; }
    bool burst() const { return burst_; }
    // One step of the 1/30 s tick.
    void tick();
    // Takes the card away (once): a 0.3 s fade, then it is gone.
    void leave();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void begin();
    void celebrate();
    // Fades `view` from its opacity to `to` over `seconds`; the animation goes when it ends.
    QVariantAnimation* fade(QWidget* view, double to, double seconds);

    const QString path_;
    CutBox* const card_;
    MarkView* const mark_;
    std::vector<QWidget*> words_;
    QTimer* const timer_;
    double age_ = 0;
    bool hover_ = false;
    bool leaving_ = false;
    bool burst_ = false;
    bool reduced_ = false;
};
