#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>

// A sheet: a panel hanging from the top edge of its host (normally the window's content view),
// over a backdrop that dims the whole window and takes the pointer, so the window beneath
// cannot be used while it is up. It lives inside the window,
// which makes it work under any window manager and show in window grabs. The panel is the
// sheet's content view: the owner fills it and gives it its size. Main thread only.
class Sheet : public QObject {
    Q_OBJECT
public:
    // Builds the panel for `host`'s window; nothing shows until show().
    explicit Sheet(QWidget* host, QObject* parent = nullptr);
    ~Sheet() override;

    QWidget* panel() const { return panel_; }
    QWidget* host() const { return host_; }
    // The backdrop while the sheet is up, else null.
    QWidget* backdrop() const { return backdrop_; }
    bool shown() const { return backdrop_ != nullptr; }

    // Lays the backdrop over the host's window and the panel under the host's top edge, centred
    // on it, unless the host has gone; the panel takes the keyboard focus. Showing a shown sheet
    // changes nothing.
    void show();
    // Takes the sheet down; harmless when it is not up.
    void close();

    // Whether `widget` lies on a sheet that is up: what a separate window would hold.
    static bool within(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Backdrop;
    void place();

    QPointer<QWidget> host_;
    QPointer<QWidget> panel_;  // parentless until shown; the sheet's, unless its window took it down
    QPointer<QWidget> backdrop_;
};
