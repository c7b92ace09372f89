#pragma once
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <vector>

class Btn;
class CamGrid;
class CutBox;
class QWidget;
class SelectRow;

// The "Display" button in the bottom-right corner of the camera wall's big picture and the
// card of setting rows it opens: what is drawn over the video and burned into exports (place,
// compass point, self-driving path, chevrons, braking bars, colour balance). A change shows on
// the video at once. Escape or a press outside closes the card; the press still reaches what
// it hit. Owned by its wall. Main thread only.
class OnVideoMenu : public QObject {
    Q_OBJECT
public:
    explicit OnVideoMenu(QObject* parent = nullptr);
    ~OnVideoMenu() override;

    // Keeps the wall weakly and puts the button into its big-picture box.
    void attach(CamGrid* grid);
    // Places the button in the clip-button row whose bottom (box coordinates, y up) is given.
    void layout(double bottom);
    void toggle();
    void close();

    bool isOpen() const { return card_ != nullptr; }
    Btn* button();
    CutBox* card() const { return card_; }
    const std::vector<SelectRow*>& rows() const { return rows_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open();
    void place();
    void changed(const QString& key);

    QPointer<CamGrid> grid_;
    QPointer<CutBox> card_;
    QPointer<QWidget> stack_;       // the rows, inside the card
    std::vector<SelectRow*> rows_;  // the open card's rows, owned by this menu
    bool watching_ = false;         // the application's events are watched while open
    QPointer<Btn> button_;
};
