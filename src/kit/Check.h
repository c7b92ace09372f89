#pragma once
#include <QString>
#include <QWidget>
#include <functional>

// A checkbox with a label: a small cut-corner box, accent-filled with a tick when on.
class Check : public QWidget {
    Q_OBJECT
public:
    Check(const QString& text, bool on, QWidget* parent = nullptr);

    // Called after a press toggled the box, with the new state.
    std::function<void(bool)> onChange;

    bool on() const { return on_; }
    void setOn(bool on);
    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool on_;
    const QString text_;
};
