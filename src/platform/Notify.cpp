/*
 * Carries named posts over the main event loop to one hub object, whose single signal reaches
 * every observer; each observer filters by name.
 */
#include "platform/Notify.h"

#include "platform/Queue.h"

#include <QCoreApplication>

namespace {
class Hub : public QObject {
    Q_OBJECT
public:
    static Hub& instance() {
        // Whichever thread comes first makes the hub, so it is moved to the main thread. It is
        // never deleted.
        static Hub* hub = [] {
            auto* h = new Hub;
            h->moveToThread(QCoreApplication::instance()->thread());
            return h;
        }();
        return *hub;
    }
Q_SIGNALS:
    void posted(const QString& name);
};
}  // namespace

void Notify::post(const QString& name) {
    Queue::main([name] { Q_EMIT Hub::instance().posted(name); });
}

void Notify::observe(const QString& name, QObject* owner, std::function<void()> fn) {
    QObject::connect(&Hub::instance(), &Hub::posted, owner, [name, fn = std::move(fn)](const QString& n) {
        if (n == name) fn();
    });
}

#include "Notify.moc"
