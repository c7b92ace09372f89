#pragma once
#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QThreadPool;

// Dispatch: the main queue (the Qt event loop), global pools by quality, and named serial queues.
class Queue {
public:
    enum class Quality { userInteractive, userInitiated, utility, background };

    // Runs `fn` on the main thread's event loop, after what is already queued.
    static void main(std::function<void()> fn);
    // Runs `fn` on the main thread after `seconds`, unless `context` is destroyed first.
    static void after(double seconds, QObject* context, std::function<void()> fn);
    // Runs `fn` on the global pool of that quality.
    static void global(Quality quality, std::function<void()> fn);
    static bool isMainThread();
    // Waits until no job of the global pools runs or is queued, turning the main event loop
    // meanwhile (a job may wait for the main thread). Main thread, before the application object
    // and the program's statics go: a job still running then would use them after their end.
    static void drain();

    // A named queue that runs one job at a time, in order, on its own thread.
    // Destruction finishes the queued jobs, then joins.
    class Serial {
    public:
        explicit Serial(QString name, Quality quality = Quality::utility);
        ~Serial();
        Serial(const Serial&) = delete;
        Serial& operator=(const Serial&) = delete;

        void async(std::function<void()> fn);
        // Runs `fn` on the queue and waits for it; runs inline when called from the queue itself.
        void sync(const std::function<void()>& fn);
        QString name() const { return name_; }

    private:
        void run();

        QString name_;
        std::mutex mutex_;  // guards jobs_ and stopping_
        std::condition_variable wake_;
        std::deque<std::function<void()>> jobs_;
        bool stopping_ = false;
        std::thread thread_;
    };

    // A queue of its own threads that runs up to `width` jobs at once, in the order given, at
    // the quality's priority. Destruction waits for every queued job.
    class Operations {
    public:
        Operations(QString name, int width, Quality quality = Quality::utility);
        ~Operations();
        Operations(const Operations&) = delete;
        Operations& operator=(const Operations&) = delete;

        void add(std::function<void()> fn);
        QString name() const { return name_; }

    private:
        QString name_;
        Quality quality_;
        std::unique_ptr<QThreadPool> pool_;
    };
};
