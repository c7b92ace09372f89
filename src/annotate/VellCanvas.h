#pragma once
#include <QWidget>

// The workspace's canvas over the camera wall's big picture, placed by the controller directly
// above the chevrons with their frame. For now it draws nothing, so it stays hidden (a shown one
// would make the video under it paint again at every redraw) and lets every press through; the
// drawing and the gestures on it come with the workspace's editing.
class VellCanvas : public QWidget {
    Q_OBJECT
public:
    explicit VellCanvas(QWidget* parent = nullptr);
};
