/*
 * Keeps settings in a map and answers reads and writes through callbacks, at once or when the test
 * drains the queue. Each request is logged when it is made, but values and configured errors are
 * looked up when it completes, so queued requests take effect in the order they were issued. A
 * context destroyed in between silences the callback.
 */
#pragma once

#include <QPointer>
#include <deque>
#include <map>
#include <vector>

#include "app/services/sqlite_data_service/settings_store.h"

namespace quib::testing {

// An in-memory settings store for tests. Requests complete when the test calls
// completePending(), or inside the call when setImmediate(true).
class FakeSettingsStore final : public SettingsStore {
public:
    void getSettings(const QString& key, SettingType type, QObject* context,
                     std::function<void(SettingRead)> done) override {
        // Logged before completion, so reads() also shows requests that are still pending, fail or
        // lose their context.
        m_reads.push_back(key);
        QPointer<QObject> guard(context);
        complete([this, key, type, guard, hadContext = context != nullptr, done = std::move(done)] {
            if (hadContext && !guard) return;
            SettingRead read;
            // An error for this key wins over the general one, and both win over a stored value. A
            // key that was never stored leaves the default SettingRead, without an error set here.
            if (auto failure = m_keyReadErrors.find(key); failure != m_keyReadErrors.end()) {
                read.error = failure->second;
            } else if (m_readError) {
                read.error = *m_readError;
            } else if (auto found = m_values.find(key); found != m_values.end()) {
                read = convert(key, found->second, type);
            }
            done(read);
        });
    }

    void setSettings(const QString& key, const SettingValue& value, QObject* context,
                     std::function<void(std::optional<QString>)> done) override {
        m_writes.push_back({key, value});
        QPointer<QObject> guard(context);
        complete([this, key, value, guard, hadContext = context != nullptr, done = std::move(done)] {
            // The store changes before the context check, so a write whose caller has gone is
            // still kept. A failing write leaves the old value in place.
            if (!m_writeError) m_values[key] = value;
            if (hadContext && !guard) return;
            if (done) done(m_writeError);
        });
    }

    // Does not run what is already queued; completePending() is still needed for that.
    void setImmediate(bool immediate) { m_immediate = immediate; }
    void put(const QString& key, SettingValue value) { m_values[key] = std::move(value); }
    void failReadsWith(std::optional<QString> error) { m_readError = std::move(error); }
    // Reads of this one key fail (a lock held by another program, say); the others succeed.
    void failReadsOf(const QString& key, QString error) { m_keyReadErrors[key] = std::move(error); }
    void failWritesWith(std::optional<QString> error) { m_writeError = std::move(error); }

    int completePending() {
        int ran = 0;
        // Requests made by a callback join the end of the queue and are run and counted in this
        // same call, so a callback that queues a new request each time would keep the loop going.
        while (!m_pending.empty()) {
            auto completion = std::move(m_pending.front());
            m_pending.pop_front();
            completion();
            ++ran;
        }
        return ran;
    }

    std::size_t pendingCount() const { return m_pending.size(); }
    const std::map<QString, SettingValue>& values() const { return m_values; }
    const std::vector<QString>& reads() const { return m_reads; }
    const std::vector<std::pair<QString, SettingValue>>& writes() const { return m_writes; }

private:
    // Integers stored by tests read back as the requested type where that is plain; a
    // text that is not an integer, read as one, fails as it does in the real store.
    static SettingRead convert(const QString& key, const SettingValue& stored, SettingType type) {
        // Only text read as an integer is converted: "42" gives 42, while "abc" or "4.5" gives the
        // error. Other combinations are answered as stored.
        if (type == SettingType::integer) {
            if (const auto* text = std::get_if<QString>(&stored)) {
                bool ok = false;
                const qlonglong number = text->toLongLong(&ok);
                if (!ok) {
                    return {{}, QStringLiteral("The stored value \"%1\" of \"%2\" is not an integer").arg(*text, key)};
                }
                return {static_cast<std::int64_t>(number), std::nullopt};
            }
        }
        return {stored, std::nullopt};
    }

    void complete(std::function<void()> completion) {
        if (m_immediate) {
            completion();
        } else {
            m_pending.push_back(std::move(completion));
        }
    }

    bool m_immediate = false;
    std::map<QString, SettingValue> m_values;
    std::optional<QString> m_readError;
    std::map<QString, QString> m_keyReadErrors;
    std::optional<QString> m_writeError;
    std::vector<QString> m_reads;
    std::vector<std::pair<QString, SettingValue>> m_writes;
    std::deque<std::function<void()>> m_pending;
};

}  // namespace quib::testing
