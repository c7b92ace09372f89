#pragma once
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class Btn;

// The full-window "What do you drive?" chooser: the title, the question and one button per
// vehicle, as a column kept on the view's centre. It reports the picked id and stores nothing;
// the welcome removes it. No cancel.
class CarPicker : public QWidget {
    Q_OBJECT
public:
    explicit CarPicker(QWidget* parent = nullptr);

    // Called with the id of the clicked vehicle.
    std::function<void(const QString&)> onPick;

    const std::vector<Btn*>& buttons() const { return buttons_; }
    // Where the title and the question sit (widget coordinates).
    QRectF titleFrame() const { return title_; }
    QRectF subtitleFrame() const { return subtitle_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();

    std::vector<Btn*> buttons_;
    QRectF title_, subtitle_;
};
