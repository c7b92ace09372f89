#pragma once
#include <QEvent>
#include <QWidget>
#include <functional>
#include <vector>

// A view whose children are placed by functions of its size, run in order at every resize and
// whenever a child's natural size changes (a label given a longer text): the constraints of a
// cell, written as code.
class PlacedView : public QWidget {
public:
    explicit PlacedView(QWidget* parent = nullptr) : QWidget(parent) {}

    using Placement = std::function<void(const QSize& size)>;
    void place(Placement placement) {
        placements_.push_back(std::move(placement));
        placements_.back()(size());
    }
    void relayout() {
        for (const Placement& placement : placements_) placement(size());
    }

protected:
    void resizeEvent(QResizeEvent*) override { relayout(); }
    // A child's updateGeometry() posts this to its parent when the parent has no layout.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) relayout();
        return QWidget::event(event);
    }

private:
    std::vector<Placement> placements_;
};
