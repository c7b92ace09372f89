#pragma once
#include <QList>
#include <QWidget>
#include <optional>

// Lays small controls out left to right at their natural sizes, wrapping like words, and
// fixes its own height to that of its rows one event-loop turn after a change, so the views
// below it move down when the controls wrap. Treated like a stack view by its owner.
class TabsFlow : public QWidget {
    Q_OBJECT
public:
    explicit TabsFlow(QWidget* parent = nullptr);

    // Horizontal gap between neighbours in a row; rows are always 4 apart.
    qreal spacing = 4;

    QList<QWidget*> arrangedSubviews() const;
    void addArrangedSubview(QWidget* view);
    // Only lays out again; the caller removes the view from its parent itself.
    void removeArrangedSubview(QWidget* view);

    // The height of the rows at the last layout, and the height the view has fixed for
    // itself (none before its first change).
    qreal contentHeight() const { return contentHeight_; }
    std::optional<qreal> fixedHeight() const { return fixed_; }

    void relayout();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    qreal contentHeight_ = 0;
    qreal requested_ = 30;  // the height last asked for
    std::optional<qreal> fixed_;
};
