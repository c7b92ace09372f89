#pragma once
#include <QColor>
#include <QPoint>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QTimer;
class QVariantAnimation;

// The application's push button, drawn by hand in the cut-corner shape: six looks, a title or
// a vector icon or a play/pause glyph, optional pop-up chevrons and key bar, hover and pressed
// states, an optional resting transparency and a tooltip after the pointer rests 0.6 s.
class Btn : public QWidget {
    Q_OBJECT
public:
    enum class Style { normal, primary, deck, tab, plain, alert };
    enum class Icon { snap, loop, skim, moment, remove, clear, layers };

    Btn(const QString& title, Style style, std::function<void()> onClick = {}, QWidget* parent = nullptr);

    // Runs on a left-button release inside an enabled button.
    std::function<void()> onClick;
    // The tooltip's text, read when the pointer enters.
    std::optional<QString> tip;

    std::optional<QColor> keyColor() const { return keyColor_; }
    void setKeyColor(std::optional<QColor> colour);
    bool selected() const { return selected_; }
    void setSelected(bool on);
    QString title() const { return title_; }
    void setTitle(const QString& title);
    // Hides QWidget::style(): the button draws itself and consults no QStyle.
    Style style() const { return style_; }
    void setStyle(Style style);
    bool chevrons() const { return chevrons_; }
    void setChevrons(bool on);
    qreal pad() const { return pad_; }
    void setPad(qreal pad);
    // A disabled button keeps its hover look but never presses or calls back. This is the
    // button's own switch: QWidget's would also stop the hover.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool transportIcon() const { return transportIcon_; }
    void setTransportIcon(bool on);
    std::optional<Icon> icon() const { return icon_; }
    void setIcon(std::optional<Icon> icon);
    // The alpha the button rests at while the pointer is away; none rests at 1.
    std::optional<qreal> restingAlpha() const { return restingAlpha_; }
    void setRestingAlpha(std::optional<qreal> alpha);
    // Keeps the button at full alpha while set.
    bool heldForward() const { return heldForward_; }
    void setHeldForward(bool on);

    bool hover() const { return hover_; }
    bool down() const { return down_; }
    qreal alpha() const { return alpha_; }

    // Height 30; the width fits the content (unrounded).
    QSizeF intrinsicSize() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont titleFont() const;
    QColor textColor() const;
    void pointerEntered();
    void pointerLeft();
    void fade();
    void drawIcon(QPainter& p, const QColor& colour) const;

    std::optional<QColor> keyColor_;
    bool selected_ = false;
    QString title_;
    Style style_;
    bool chevrons_ = false;
    qreal pad_ = 26;
    bool enabled_ = true;
    bool transportIcon_ = false;
    std::optional<Icon> icon_;
    QTimer* tipTimer_;
    bool hover_ = false;
    bool down_ = false;
    std::optional<qreal> restingAlpha_;
    bool heldForward_ = false;
    qreal alpha_ = 1;
    QVariantAnimation* fader_;
    QPoint pointer_;  // last pointer position, global
};
