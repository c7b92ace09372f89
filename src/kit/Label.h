#pragma once
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QWidget>

// Text that wraps within its width, at word boundaries where it can and anywhere inside a word
// too long for a line (a long path), as the platform's wrapping labels do; a line break in the
// text starts a new line. Its height follows its width; `preferredMaxWidth` is the width it
// asks for and never exceeds.
class WrapLabel : public QWidget {
    Q_OBJECT
public:
    WrapLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    qreal preferredMaxWidth() const { return maxWidth_; }
    void setPreferredMaxWidth(qreal width);
    // Centres each line instead of starting it at the left edge.
    void setCentred(bool on);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Lays the text out in `width`; answers the height of its lines.
    qreal layOut(qreal width, class QTextLayout& layout) const;

    QString text_;
    QColor colour_;
    qreal maxWidth_ = 420;
    bool centred_ = false;
};

// Plain text labels in the theme's fonts: not editable, not selectable, transparent.
class Label {
public:
    // One line.
    static QLabel* make(const QString& text, const QFont& font, const QColor& colour, QWidget* parent = nullptr);
};
