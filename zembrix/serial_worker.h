#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace zembrix {

// Runs jobs one at a time, in the order they were posted, on a thread of its own.
// Destruction runs the jobs already posted, then joins the thread. A job that
// throws is reported on stderr and the worker goes on with the next one.
class SerialWorker {
public:
    SerialWorker();
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    void post(std::function<void()> job);

    // Waits until every job posted so far has run, at most `limit`. Answers
    // whether the worker is idle. Never call it from a job.
    bool waitUntilIdle(std::chrono::milliseconds limit);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    bool m_busy = false;  // a job is running
    bool m_stopping = false;
    std::thread m_thread;  // last: starts once the fields above exist
};

// Hands callables from any thread to the thread that created it (the UI thread),
// where they run, and are destroyed, in the order posted. Whatever is still queued
// when it is destroyed is dropped.
class UiThreadPoster {
public:
    UiThreadPoster();
    ~UiThreadPoster();
    UiThreadPoster(const UiThreadPoster&) = delete;
    UiThreadPoster& operator=(const UiThreadPoster&) = delete;

    void post(std::function<void()> callable) const;

private:
    class Receiver;
    std::unique_ptr<Receiver> m_receiver;
};

// Wraps a completion so that it does nothing once its context object is gone.
// Build it on the UI thread; call it there. A null context never drops the call.
template <typename... Args>
std::function<void(Args...)> guardedByContext(QObject* context, std::function<void(Args...)> done) {
    if (!done) return [](Args...) {};
    if (context == nullptr) return done;
    return [guard = QPointer<QObject>(context), done = std::move(done)](Args... args) {
        if (guard) done(std::move(args)...);
    };
}

}  // namespace zembrix
