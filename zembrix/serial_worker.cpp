#include "zembrix/serial_worker.h"

#include <QCoreApplication>
#include <QEvent>
#include <exception>

#include "zembrix/console.h"

namespace zembrix {

SerialWorker::SerialWorker() : m_thread([this] { run(); }) {}

SerialWorker::~SerialWorker() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void SerialWorker::post(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

bool SerialWorker::waitUntilIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, limit, [this] { return m_jobs.empty() && !m_busy; });
}

void SerialWorker::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_busy = false;
            if (m_jobs.empty()) m_idle.notify_all();
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty()) return;  // stopping, and nothing left to run
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_busy = true;
        }
        // An exception must not end the thread (and with it the process): the
        // jobs queued behind this one still run.
        try {
            job();
        } catch (const std::exception& error) {
            printError(QStringLiteral("A background job failed: %1").arg(QString::fromLocal8Bit(error.what())));
        } catch (...) {
            printError(QStringLiteral("A background job failed with an unknown error"));
        }
    }
}

// Runs one posted callable per wake-up event, in the order posted. The callables wait in
// a queue of its own rather than inside the events: a queued call (invokeMethod) may
// destroy its callable, and so whatever the callable captured, on the posting thread
// once the UI thread has run it. Here only the UI thread takes a callable out, runs it
// and destroys it. Wake-ups still queued when the receiver is deleted are discarded.
class UiThreadPoster::Receiver final : public QObject {
public:
    void push(std::function<void()> callable) {
        {
            std::lock_guard lock(m_mutex);
            m_pending.push_back(std::move(callable));
        }
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }

protected:
    void customEvent(QEvent* /*wakeUp*/) override {
        std::function<void()> next;
        {
            std::lock_guard lock(m_mutex);
            if (m_pending.empty()) return;
            next = std::move(m_pending.front());
            m_pending.pop_front();
        }
        next();
    }

private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_pending;
};

UiThreadPoster::UiThreadPoster() : m_receiver(std::make_unique<Receiver>()) {}

UiThreadPoster::~UiThreadPoster() = default;

void UiThreadPoster::post(std::function<void()> callable) const { m_receiver->push(std::move(callable)); }

}  // namespace zembrix
