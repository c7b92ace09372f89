#pragma once
#include "kit/CutBox.h"

class QLabel;

// The red banner laid over the camera wall while an incident is cut live. Sized to its text;
// its owners show and hide it.
class LiveBanner : public CutBox {
    Q_OBJECT
public:
    explicit LiveBanner(QWidget* parent = nullptr);
    QLabel* label() const { return label_; }

private:
    QLabel* const label_;
};
