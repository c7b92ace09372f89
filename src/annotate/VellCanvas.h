#pragma once
#include <QWidget>

// The workspace's canvas over the camera wall's big picture, placed by the controller directly
// above the chevrons with their frame. For now it draws nothing and lets every press through to
// the video; the drawing and the gestures on it come with the workspace's editing.
class VellCanvas : public QWidget {
    Q_OBJECT
public:
    explicit VellCanvas(QWidget* parent = nullptr);
};
