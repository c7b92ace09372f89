#pragma once
#include <QWidget>

// A thin progress bar: `value` from 0 to 1, clamped when drawn.
class Bar : public QWidget {
    Q_OBJECT
public:
    explicit Bar(QWidget* parent = nullptr);

    double value() const { return value_; }
    void setValue(double value);
    QSize sizeHint() const override { return {100, 8}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double value_ = 0;
};
