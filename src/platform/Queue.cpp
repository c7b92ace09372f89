/*
 * Runs functions on the main event loop, on four shared pools chosen by quality, on a serial
 * thread, or on a pool of limited width. Work for the main thread is posted to the application
 * object, so that object must exist first. Pool and serial threads set their nice value before
 * they run a job. Serial hands jobs to its thread through a deque guarded by a mutex and a
 * condition variable.
 */
#include "platform/Queue.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <future>
#include <sys/resource.h>
#include <unistd.h>

namespace {
QThreadPool& pool(Queue::Quality quality) {
    static QThreadPool pools[4];
    static std::once_flag once;
    std::call_once(once, [] {
        // The index is the Quality value, so this order must match the enum. With 8 cores the
        // limits are 8, 8, 4 and 2; with one or two cores all four are 2.
        const int cores = std::max(2, QThread::idealThreadCount());
        pools[0].setMaxThreadCount(cores);
        pools[1].setMaxThreadCount(cores);
        pools[2].setMaxThreadCount(std::max(2, cores / 2));
        pools[3].setMaxThreadCount(2);
        for (auto& p : pools) p.setExpiryTimeout(30000);
    });
    return pools[int(quality)];
}

// Lower-quality work runs at a higher nice value so it yields to playback and the interface.
void applyQuality(Queue::Quality quality) {
    static const int nice[] = {0, 0, 5, 10};
    // On Linux this call sets the nice value of a single thread. Each thread here serves one
    // quality, so it never has to go back to a lower value, which usually needs privileges.
    setpriority(PRIO_PROCESS, pid_t(gettid()), nice[int(quality)]);
}
}  // namespace

void Queue::main(std::function<void()> fn) {
    // Queued even when called on the main thread, so fn never runs before this call returns.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

void Queue::after(double seconds, QObject* context, std::function<void()> fn) {
    // The QPointer covers a context destroyed before the hop to the main thread; after that the
    // timer's own context does. Seconds are rounded to whole milliseconds, 0.0126 to 13, and
    // negative waits become 0.
    auto schedule = [seconds, ctx = QPointer<QObject>(context), fn = std::move(fn)]() mutable {
        if (!ctx) return;
        // Precise: Qt's default for waits of 2 s and more may fire up to 5 % early.
        QTimer::singleShot(std::max(0, int(seconds * 1000.0 + 0.5)), Qt::PreciseTimer, ctx.data(), std::move(fn));
    };
    if (isMainThread()) schedule();
    else main(std::move(schedule));
}

void Queue::global(Quality quality, std::function<void()> fn) {
    pool(quality).start([quality, fn = std::move(fn)] {
        applyQuality(quality);
        fn();
    });
}

void Queue::drain() {
    // An unlimited wait would deadlock with a job that waits for the main thread, so 10 ms waits
    // alternate with event handling. One busy pool is enough for another round.
    for (bool idle = false; !idle;) {
        idle = true;
        for (Quality quality : {Quality::userInteractive, Quality::userInitiated, Quality::utility, Quality::background})
            if (!pool(quality).waitForDone(10)) idle = false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

bool Queue::isMainThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

Queue::Serial::Serial(QString name, Quality quality) : name_(std::move(name)) {
    // Started in the body, when all the members that run() uses are built.
    thread_ = std::thread([this, quality] {
        applyQuality(quality);
        run();
    });
}

Queue::Serial::~Serial() {
    {
        // Setting the flag under the mutex keeps the thread from missing the wake-up between its
        // check and its sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void Queue::Serial::async(std::function<void()> fn) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(fn));
    }
    wake_.notify_one();
}

void Queue::Serial::sync(const std::function<void()>& fn) {
    // Waiting here on the queue's own thread would block the only thread able to run the job.
    if (std::this_thread::get_id() == thread_.get_id()) {
        fn();
        return;
    }
    std::promise<void> done;
    // Capturing by reference works because this frame waits until the job has run.
    async([&] {
        fn();
        done.set_value();
    });
    done.get_future().wait();
}

void Queue::Serial::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, and everything queued has run
            // The job is moved out and run after the lock is released, so it may call async() on
            // its own queue.
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

Queue::Operations::Operations(QString name, int width, Quality quality)
    : name_(std::move(name)), quality_(quality), pool_(std::make_unique<QThreadPool>()) {
    // A width of 0 or less becomes 1.
    pool_->setMaxThreadCount(std::max(1, width));
    pool_->setExpiryTimeout(30000);
    pool_->setObjectName(name_);
}

Queue::Operations::~Operations() { pool_->waitForDone(); }

void Queue::Operations::add(std::function<void()> fn) {
    // The job carries its own copy of the quality instead of a pointer to this object.
    pool_->start([quality = quality_, fn = std::move(fn)] {
        applyQuality(quality);
        fn();
    });
}
