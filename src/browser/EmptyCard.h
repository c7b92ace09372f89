#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

class Btn;
class CutBox;
class QLabel;
class WrapLabel;

// The card centred in the window while no recordings are listed: in its drop state it invites
// a drop and offers "Choose folder"; in its opening state it names the folder being opened.
// It only reports the button; its owner decides when it shows and in which state.
class EmptyCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int boxWidth = 480;

    explicit EmptyCard(QWidget* parent = nullptr);

    CutBox* box;
    QLabel* title;
    WrapLabel* body;  // wraps at 420
    Btn* openBtn;     // "Choose folder"
    // Run when "Choose folder" is clicked.
    std::function<void()> onChoose;

    void showDrop();
    // `text` is normally the path of the folder being opened.
    void showOpening(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Centres the box at its width, as high as its contents.
    void relayout();
};
