#pragma once
#include <QLineEdit>

// The single-line text entry: 32 high, its own dark cut-corner frame outlined in the accent
// colour while it is being edited, text and placeholder 11 pixels in from the sides and
// centred vertically, the placeholder dimmed. A square field has square corners and a 1 pixel
// border in the line colour, edited or not.
class CutField : public QLineEdit {
    Q_OBJECT
public:
    explicit CutField(QWidget* parent = nullptr);

    // Being edited: the field has the keyboard focus.
    bool editing() const { return hasFocus(); }
    void setSquare(bool square);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool square_ = false;
};
