#pragma once
#include "kit/Sheet.h"
#include "kit/SelectRow.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class Btn;
class CutField;
class FolderPicker;
class LineLabel;
class QVBoxLayout;
class WrapLabel;

// The settings sheet over the window, in two tabs. General: vehicle, watermark, motion
// detection and its sensitivity, the export folder, the credits and the movement cache.
// Appearance: the name in the welcome, panel edges, the window's glass and its amount, the
// welcome intro. Every choice is a SelectRow on its user-defaults key, read where it is used;
// the look rows also post Theme::edgesChanged. The export folder lives in the support folder's
// settings.json (SettingsFile). Main thread only.
class SettingsSheet : public Sheet {
    Q_OBJECT
public:
    explicit SettingsSheet(QWidget* host, QObject* parent = nullptr);

    // Run by "Credits" and "Adjust..." after the sheet has closed.
    std::function<void()> onAbout;
    std::function<void()> onGlass;

    // 0 General, 1 Appearance; the message line is cleared.
    void selectTab(int tab);
    // Opens the folder chooser on the export folder, as a sheet over this one.
    void chooseOut();
    // Makes `folder` the export folder: it must be a folder this user can write to; the
    // settings file is written first, and only once that has worked do the folder in use and
    // its label change. Every failure is said in the message line and changes nothing.
    void setOut(const QString& folder);
    // Removes the support folder's "motion" folder (the movement and driver-assist caches).
    void clearCache();
    // Stores the name field's text under "name".
    void nameChanged();

    SelectRow* row(const QString& key) const;
    Btn* tab(int index) const { return tabs_[index]; }
    QWidget* general() const { return general_; }
    QWidget* appearance() const { return appearance_; }
    QWidget* sensitivityRow() const { return sensRow_; }
    QWidget* amountRow() const { return amountRow_; }
    CutField* nameField() const { return nameField_; }
    QString outText() const;
    QString message() const;
    FolderPicker* picker() const;

private:
    struct Choice {
        SelectRow* select;
        QWidget* line;
    };
    QWidget* addRow(QVBoxLayout* column, const QString& text, QWidget* control);
    Choice addChoice(QVBoxLayout* column, const QString& text, const QString& key, std::vector<SelectRow::Option> options,
                     const QString& fallback);
    // Shows `line` exactly while `shown` answers true: now, and after each choice in `select`.
    void showWhile(QWidget* line, SelectRow* select, bool (*shown)());
    void buildGeneral(QVBoxLayout* column);
    void buildAppearance(QVBoxLayout* column);
    void say(const QString& text);
    void refit();

    QVBoxLayout* column_;
    CutField* nameField_;
    LineLabel* outLabel_;
    WrapLabel* msg_;
    std::vector<SelectRow*> rows_;  // children of the sheet, in creation order
    Btn* tabs_[2] = {};
    QWidget* general_;
    QWidget* appearance_;
    QWidget* sensRow_ = nullptr;
    QWidget* amountRow_ = nullptr;
    QPointer<FolderPicker> picker_;  // the last chooser opened; a child of the sheet
};
