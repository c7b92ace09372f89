#pragma once
#include <QList>
#include <QUrl>
#include <QWidget>
#include <functional>

class QMimeData;

// The window-wide drop target: the main window's content view. It takes drags that carry
// file URLs anywhere over the window and reports them; what a drop means is its owner's
// business.
class DropView : public QWidget {
    Q_OBJECT
public:
    explicit DropView(QWidget* parent = nullptr);

    // Every file URL of an accepted drop, in the drag's order.
    std::function<void(const QList<QUrl>&)> onDrop;
    // True when a drag carrying file URLs enters; false when a drag leaves or is dropped.
    std::function<void(bool)> onHover;

    // The file URLs a drag carries; other items are left out.
    static QList<QUrl> urls(const QMimeData* data);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
