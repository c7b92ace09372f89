#pragma once
#include "browser/ClipTable.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

class Btn;
class LineLabel;
class PickerDrop;
class QScrollArea;
class Sheet;
class WrapLabel;

// The program's own folder chooser, a sheet over the host window: places (drives with car
// footage, recent folders, the other drives, the computer's own disk, a few home folders, Home)
// in a sidebar and in the list, browsing into sub-folders, and a drop target. A pick is remembered among the recent
// folders (user default "recentFolders", at most 5, newest first), closes the sheet and is
// reported through onPick. One picker serves one choice. File-system reads run on the main
// thread whenever the list changes. Main thread only.
class FolderPicker : public QObject, private ClipTableSource {
    Q_OBJECT
public:
    // One row of the list.
    struct Entry {
        QString name;
        QUrl url;                   // the folder
        bool isTeslaCam = false;    // car footage: picked on double click, not entered
        std::optional<QString> note;  // the badge
    };

    // The mount points drives are looked for in, read whenever the list changes.
    using MountSource = std::function<QStringList()>;

    // `start` is listed when it exists and, with the sidebar, lies outside the temporary
    // folder; otherwise the places are. Nothing shows until show(). Without a mount source
    // the system's mount table is read.
    FolderPicker(QWidget* host, const QString& title, const std::optional<QString>& start, const QString& button,
                 MountSource mounts = {}, QObject* parent = nullptr);
    ~FolderPicker() override;

    // After the sheet has closed, with the chosen folder.
    std::function<void(const QString& path)> onPick;

    void show();
    // Closes without a pick; onPick is not called. Cancel and Escape do this.
    void close();
    // Picks a dropped folder, or the folder of a dropped file.
    void drop(const QUrl& url);

    // The folder listed; none while the places are.
    std::optional<QUrl> dir() const { return dir_; }
    const std::vector<Entry>& entries() const { return entries_; }
    const QString& heading() const { return heading_; }
    bool sidebar() const { return sidebar_; }
    QString pathText() const;
    QString hintText() const;

    QWidget* panel() const;
    Sheet* sheet() const { return sheet_; }
    ClipTable* table() const { return table_; }
    QWidget* side() const { return side_; }
    Btn* chooseBtn() const { return chooseBtn_; }
    Btn* upBtn() const { return upBtn_; }
    Btn* cancelBtn() const { return cancelBtn_; }

    // Volume names never listed.
    static const QSet<QString>& skip();
    static constexpr int maxRecent = 5;
    static QString recentKey() { return QStringLiteral("recentFolders"); }
    // The stored list with `path` put first, at most maxRecent long.
    static QStringList remembered(const QStringList& stored, const QString& path);
    // The drives listed among mount points: those whose names are neither hidden, skipped nor
    // the program's own.
    static QStringList drives(const QStringList& mountPoints);
    // The places for these drives: drives with footage, recent folders, the other drives, the
    // computer's file system ("/"), the home folders that exist, Home.
    static std::vector<Entry> places(const QStringList& drives);
    // Whether Back from a folder shows the places: from "/", Home and a drive's top folder.
    static bool backToPlaces(const QString& path, const QStringList& drives);
    // The sub-folders of a folder in the file manager's order, and the number of videos in it.
    struct Listing {
        std::vector<Entry> entries;
        int videos = 0;
    };
    static Listing listing(const QString& folder);
    // The path with the home folder written "~".
    static QString abbreviated(const QString& path);

private:
    void goPlaces();
    void go(const QUrl& url);
    void goUp();
    void fillSide();
    void pick(const QString& path);
    void openRow(int row);
    void reload();
    void placeHint();
    void setHint(const QString& text);
    bool eventFilter(QObject* watched, QEvent* event) override;

    int numberOfRows() const override { return int(entries_.size()); }
    bool shouldSelectRow(int) const override { return false; }
    qreal heightOfRow(int) const override { return 32; }
    TableRow* rowViewForRow(int row) override;
    QWidget* viewForRow(int row) override;
    void selectionDidChange() override {}

    QString heading_;
    MountSource mounts_;
    bool sidebar_;
    std::optional<QUrl> dir_;
    std::vector<Entry> entries_;
    Sheet* sheet_;
    PickerDrop* content_;
    QWidget* side_;
    WrapLabel* hint_ = nullptr;
    QPointer<ClipTable> table_;  // goes with the window when the window goes first
    QScrollArea* scroll_;
    LineLabel* pathLabel_;
    Btn* chooseBtn_;
    Btn* upBtn_;
    Btn* cancelBtn_;
};
