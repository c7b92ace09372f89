#pragma once
#include "core/Camera.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

// One motion incident's chip in the incident bar: its number, its start time and a diamond in
// each camera's colour for the cameras that saw it, with hover and selection. A press calls
// onClick; what it does is the owner's. Main thread only.
class IncChip : public QWidget {
    Q_OBJECT
public:
    // `time` as the owner formats it ("1:05").
    IncChip(std::int64_t n, QString time, std::vector<Camera> cams, QWidget* parent = nullptr);

    const std::int64_t n;
    const QString time;
    const std::vector<Camera> cams;

    std::function<void()> onClick;
    bool selected() const { return selected_; }
    void setSelected(bool on);
    bool hover() const { return hover_; }

    // 30 high; wide enough for the number, the time and the diamonds.
    QSize sizeHint() const override;
    qreal intrinsicWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool selected_ = false;
    bool hover_ = false;
};
