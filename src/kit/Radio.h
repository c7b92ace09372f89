#pragma once
#include <QString>
#include <QWidget>
#include <functional>

// A radio button with a label, drawn as a diamond. A press only reports; the owner of the
// group sets `on` on every member.
class Radio : public QWidget {
    Q_OBJECT
public:
    Radio(const QString& text, bool on, QWidget* parent = nullptr);

    std::function<void()> onPick;

    bool on() const { return on_; }
    void setOn(bool on);
    QString text() const { return text_; }
    void setText(const QString& text);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool on_;
    QString text_;
};
