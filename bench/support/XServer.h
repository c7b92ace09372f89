#pragma once
#include <QSize>
#include <QString>
#include <memory>

// An X server of the benchmark's own (Xvfb, one screen of `screen` at 24 bits), so that the real
// window is measured on a display whose own CPU can be counted beside it. Ended when destroyed.
class XServer {
public:
    // Null when Xvfb cannot be started.
    static std::unique_ptr<XServer> start(QSize screen);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    QString display() const { return display_; }  // ":N"
    int pid() const { return pid_; }

private:
    XServer(int pid, QString display) : pid_(pid), display_(std::move(display)) {}
    const int pid_;
    const QString display_;
};
