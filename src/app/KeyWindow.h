#pragma once
#include <QWidget>
#include <functional>

class QKeyEvent;
class QMenuBar;
class QVBoxLayout;

// The main window: one top-level widget holding the menu bar above its content view. Every
// key press and release meant for the window is first offered to `onKeyDown` / `onKeyUp`,
// except while a text field is being edited, with Ctrl held (menu shortcuts), for modifier
// keys alone and for keys on a sheet; an answer of true swallows the event, false lets the
// normal dispatch go on. Main thread only.
class KeyWindow : public QWidget {
    Q_OBJECT
public:
    KeyWindow();

    std::function<bool(QKeyEvent*)> onKeyDown;
    std::function<bool(QKeyEvent*)> onKeyUp;

    QMenuBar* menuBar() const { return menuBar_; }
    void setMenuBar(QMenuBar* bar);
    QWidget* contentView() const { return content_; }
    void setContentView(QWidget* view);

    // Whether the event would be offered to the callbacks when `focus` has the keyboard focus.
    static bool offered(const QKeyEvent* event, const QWidget* focus);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVBoxLayout* column_;
    QMenuBar* menuBar_ = nullptr;
    QWidget* content_ = nullptr;
};
