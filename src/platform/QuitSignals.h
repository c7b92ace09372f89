#pragma once
#include <QObject>

class QSocketNotifier;

// Ends the program the ordinary way when it is asked to from outside: SIGTERM (as at logout),
// SIGINT and SIGHUP each make the event loop quit (QCoreApplication::quit), so everything that
// runs on the way out runs as it does for Quit. The handler only writes a byte into a pipe the
// event loop watches; a second signal while quitting ends the process at once, as it would have
// without this. One instance, made on the main thread after the application object.
class QuitSignals : public QObject {
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

private:
    QSocketNotifier* notifier_ = nullptr;
};
