#pragma once
#include <QString>
#include <QWidget>

// One key cap: the key's name on a small rounded key, 22 high and as wide as the name + 14.
class Kbd : public QWidget {
    Q_OBJECT
public:
    explicit Kbd(const QString& text, QWidget* parent = nullptr);

    QString text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};
