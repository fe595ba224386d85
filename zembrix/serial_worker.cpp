#include "zembrix/serial_worker.h"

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

void SerialWorker::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty()) return;   // stopping, and nothing left to run
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

UiThreadPoster::UiThreadPoster() : m_receiver(std::make_unique<QObject>()) {}

UiThreadPoster::~UiThreadPoster() = default;

void UiThreadPoster::post(std::function<void()> callable) const {
    // Queued events addressed to the receiver are discarded when it is deleted.
    QMetaObject::invokeMethod(m_receiver.get(), std::move(callable), Qt::QueuedConnection);
}

}  // namespace zembrix
