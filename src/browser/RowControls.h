#pragma once
#include <QWidget>
#include <functional>

// The favourite star of a recording row. A click only reports; the owner sets `on`.
class StarView : public QWidget {
    Q_OBJECT
public:
    explicit StarView(QWidget* parent = nullptr);

    std::function<void()> onToggle;

    bool on() const { return on_; }
    void setOn(bool on);
    // Gold outline instead of dim; the list leaves it off and fades the star instead.
    bool hovering() const { return hovering_; }
    void setHovering(bool on);
    // The star's opacity: the platform view's alpha value.
    qreal alpha() const { return alpha_; }
    void setAlpha(qreal alpha);

    // The gold of a favourite.
    static QColor gold();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool on_ = false;
    bool hovering_ = false;
    qreal alpha_ = 1;
};

// The chevron that opens a row into the rows under it: down when open, right when closed.
// A click only reports; the owner sets `open`.
class DisclosureView : public QWidget {
    Q_OBJECT
public:
    explicit DisclosureView(QWidget* parent = nullptr);

    std::function<void()> onToggle;

    bool open() const { return open_; }
    void setOpen(bool open);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool open_ = false;
};
