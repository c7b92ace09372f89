#pragma once
#include "browser/EventRow.h"

#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

// One row of the folder picker: a folder icon (accent for car footage), the name and a small
// badge at the right.
class FolderRow : public QWidget {
    Q_OBJECT
public:
    FolderRow(const QString& name, bool tesla, std::optional<QString> note, QWidget* parent = nullptr);

    const QString name;
    const bool tesla;
    const std::optional<QString> note;

    // The badge drawn at the right: the note, "TeslaCam" for car footage without one.
    std::optional<QString> badge() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The picker's row background: the window colour with a one-pixel rule along the top, and no
// selection look.
class FolderRowBg : public TableRow {
    Q_OBJECT
public:
    explicit FolderRowBg(QWidget* parent = nullptr) : TableRow(parent) {}

protected:
    void drawRow(QPainter& p) override;
};

// The picker's content and drop target: it takes drags carrying files, outlines itself in the
// accent colour while one is over it, and reports the first file or folder dropped.
class PickerDrop : public QWidget {
    Q_OBJECT
public:
    explicit PickerDrop(QWidget* parent = nullptr);

    std::function<void(const QUrl&)> onDrop;
    bool over() const { return over_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setOver(bool on);
    bool over_ = false;
};
