#pragma once
#include <QWidget>

// The "DEV" badge of developer builds: the word centred on amber, 52 x 24.
class DevTag : public QWidget {
    Q_OBJECT
public:
    explicit DevTag(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {52, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
