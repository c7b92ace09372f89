/*
 * Turns a position into a place line through a replaceable geocoder, with a time-out and a cache.
 * place() answers from the cache when it can; otherwise it moves to the main thread, makes a
 * geocoder, arms the time-out and starts the lookup. Answer and time-out both end in one closure,
 * and the first to arrive wins. The cache, factory and clock are shared by all threads under one
 * mutex, which is released before a factory, clock function or callback runs.
 */
#include "platform/Geocoder.h"

#include "platform/Queue.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>
#include <chrono>
#include <mutex>
#include <thread>

namespace {
class Silent : public Geocoder {
public:
    void reverse(double, double, Done done) override {
        Queue::main([done = std::move(done)] { done({}); });
    }
    void cancel() override {}
};

struct Names {
    std::mutex lock;  // guards cache, factory and clock
    QHash<QString, QString> cache;  // position key to a name found; empty names are not kept
    Geocoder::Factory factory;
    Geocoder::Clock clock;
};

Names& names() {
    static Names n;
    return n;
}

std::unique_ptr<Geocoder> make() {
    // The factory is copied out and called unlocked: the mutex is not recursive, so a factory that
    // used setFactory() or answers() would otherwise deadlock.
    Geocoder::Factory factory;
    {
        std::lock_guard lock(names().lock);
        factory = names().factory;
    }
    return factory ? factory() : std::make_unique<Silent>();
}

Geocoder::Clock clockInUse() {
    std::lock_guard lock(names().lock);
    if (names().clock.after && names().clock.sleep) return names().clock;
    return {[](double seconds, std::function<void()> fn) { Queue::after(seconds, QCoreApplication::instance(), std::move(fn)); },
            [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }};
}

QString keyOf(double lat, double lon) {
    // Nearby positions share a key: 52.5204, 13.4049 gives "52.520,13.405".
    return QString::asprintf("%.3f,%.3f", lat, lon);
}

QString lineOf(const std::vector<Geocoder::Placemark>& marks) {
    if (marks.empty()) return {};
    QStringList parts;
    // Empty parts are skipped before joining, so a town without a street gives "Ulm" and not ",
    // Ulm".
    for (const QString& part : {marks.front().thoroughfare, marks.front().locality})
        if (!part.isEmpty()) parts << part;
    return parts.join(QStringLiteral(", "));
}
}  // namespace

void Geocoder::setFactory(Factory factory) {
    std::lock_guard lock(names().lock);
    names().factory = std::move(factory);
}

bool Geocoder::answers() {
    std::lock_guard lock(names().lock);
    return bool(names().factory);
}

void Geocoder::setClock(Clock clock) {
    std::lock_guard lock(names().lock);
    names().clock = std::move(clock);
}

void Geocoder::sleep(double seconds) { clockInUse().sleep(seconds); }

void Geocoder::place(double lat, double lon, std::function<void(const QString&)> done, double timeout) {
    const QString key = keyOf(lat, lon);
    {
        std::lock_guard lock(names().lock);
        if (const auto it = names().cache.constFind(key); it != names().cache.constEnd()) {
            // Even a cached name goes through the main queue, so done never runs inside place() or
            // under the lock.
            Queue::main([done = std::move(done), name = *it] { done(name); });
            return;
        }
    }
    // Started on the main thread, where the answer and the time-out both run, so the one-shot
    // flag needs no lock.
    Queue::main([lat, lon, key, done = std::move(done), timeout] {
        // Shared, because the time-out closure must be copyable to fit std::function. That closure
        // also keeps the geocoder alive while the lookup runs.
        std::shared_ptr<Geocoder> geocoder = make();
        auto answered = std::make_shared<bool>(false);
        auto finish = [answered, done, key](const QString& name) {
            // An answer after the time-out stops here, so its name does not reach the cache
            // either.
            if (*answered) return;
            *answered = true;
            if (!name.isEmpty()) {
                std::lock_guard lock(names().lock);
                names().cache.insert(key, name);
            }
            done(name);
        };
        clockInUse().after(timeout, [geocoder, finish] {
            geocoder->cancel();
            finish(QString());
        });
        geocoder->reverse(lat, lon, [finish](const std::vector<Placemark>& marks) { finish(lineOf(marks)); });
    });
}
