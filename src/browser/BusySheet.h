#pragma once
#include <QObject>
#include <QPointer>
#include <functional>

class Bar;
class Btn;
class QLabel;
class QTimer;
class QWidget;
class Sheet;

// The "OPENING FOLDER" sheet shown while a footage folder is scanned: it polls the scan's
// progress counters every 0.2 s and offers Cancel. It neither starts nor ends the scan; its
// owner shows it and closes it when the scan's result arrives. One sheet serves one scan.
// Main thread only.
class BusySheet : public QObject {
    Q_OBJECT
public:
    static constexpr int pollMs = 200;

    explicit BusySheet(QWidget* host, QObject* parent = nullptr);
    ~BusySheet() override;

    // The sheet's panel, 440 wide.
    QWidget* panel() const;
    QWidget* host() const { return host_; }
    QLabel* msg;  // "Reading the folder..." or "Checking c of f clips"
    Bar* bar;
    Btn* cancelBtn() const { return cancelBtn_; }
    // Run after the scan was told to stop, before the sheet closes.
    std::function<void()> onCancel;
    // The poll while shown.
    QTimer* timer() const { return timer_; }

    // Shows the sheet on the host (when it still exists) and starts the poll.
    void show();
    // Stops the scan, runs onCancel, closes. What the Cancel button does.
    void cancel();
    // Stops the poll and takes the sheet down; harmless a second time.
    void close();

    // The progress line for the scan's counters.
    static QString progressText(int found, int checked);

private:
    void poll();

    QPointer<QWidget> host_;
    Sheet* sheet_;
    Btn* cancelBtn_;
    QTimer* timer_;
};
