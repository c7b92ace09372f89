#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>

class Btn;

// A sheet: a panel hanging from the top edge of its host (normally the window's content view),
// over a backdrop that dims the whole window and takes the pointer, so the window beneath
// cannot be used while it is up. It lives inside the window,
// which makes it work under any window manager and show in window grabs. The panel is the
// sheet's content view: the owner fills it and gives it its size. A panel taller than the room
// below the host's top edge shows as much as fits and scrolls, under a thin scroller laid over
// its right edge, so the whole sheet stays inside the window. Main thread only.
class Sheet : public QObject {
    Q_OBJECT
public:
    // Room left between a sheet cut to the window and the window's bottom edge.
    static constexpr int bottomGap = 12;

    // Builds the panel for `host`'s window; nothing shows until show().
    explicit Sheet(QWidget* host, QObject* parent = nullptr);
    ~Sheet() override;

    QWidget* panel() const { return panel_; }
    QWidget* host() const { return host_; }
    // The backdrop while the sheet is up, else null.
    QWidget* backdrop() const { return backdrop_; }
    bool shown() const { return backdrop_ != nullptr; }
    // Where the sheet shows in its window while it is up: the panel, cut to the window's height.
    QRect placed() const;

    // Lays the backdrop over the host's window and the panel under the host's top edge, centred
    // on it, unless the host has gone; the panel takes the keyboard focus. Showing a shown sheet
    // changes nothing.
    void show();
    // Takes the sheet down and gives the keyboard back to the host when the sheet had it;
    // harmless when it is not up.
    void close();
    // Escape on the sheet does what a click on `button` does: its Done, Close, Cancel or Later.
    void setEscapeButton(Btn* button);

    // Whether `widget` lies on a sheet that is up: what a separate window would hold.
    static bool within(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Backdrop;
    class Frame;
    void place();

    QPointer<QWidget> host_;
    QPointer<QWidget> panel_;  // parentless until shown; the sheet's, unless its window took it down
    QPointer<QWidget> backdrop_;
    QPointer<Frame> frame_;    // holds the panel while it is up
    QPointer<Btn> escapeButton_;
};
