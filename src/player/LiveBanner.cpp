/*
 * Builds one label in a filled box, then fits the box around the finished text.
 */
#include "player/LiveBanner.h"

#include "kit/Paint.h"
#include "kit/Theme.h"

#include <QLabel>

LiveBanner::LiveBanner(QWidget* parent) : CutBox(parent), label_(new QLabel(this)) {
    setCut(8);
    setFill(Theme::rec);
    label_->setText(QStringLiteral("\u25CF CUTTING LIVE: CLICK A CAMERA AS THE ACTION MOVES"));
    label_->setFont(Paint::kerned(Theme::head(14), 1.7));
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label_->setPalette(palette);
    // Text and font must be set before this measures them; a label 400 wide gives a box 432 wide.
    label_->adjustSize();
    resize(label_->width() + 32, 32);
    label_->move(16, (32 - label_->height()) / 2);
}
