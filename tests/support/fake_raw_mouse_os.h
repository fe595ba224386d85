#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runner/raw_mouse_capture.h"
#include "runner/raw_mouse_os.h"

namespace quib::testing {

// The operating system as the fake backend sees it. Kept apart from the backend
// so that a test can still look at it after the capture (and with it the
// backend) has been destroyed.
struct FakeRawMouseSystem {
    // Set by the test.
    bool registrationSucceeds = true;
    bool paramsReadSucceeds = true;
    // The record outside the process: by this process's capture, by a capture
    // of another process that still runs, or left by one that died.
    std::optional<runner::MouseParams> record;
    enum class RecordOwner { none, self, otherLive, otherDead };
    RecordOwner recordOwner = RecordOwner::none;
    runner::RawInputSupport support;
    runner::RawDeviceQuery device{runner::RawDeviceQuery::Outcome::described, "Fake Mouse", 0, 0, 0, 0, 0, {}};
    std::uint64_t nowMs = 5'000;

    // The system's state.
    runner::MouseParams mouseParams{{6, 10, 1}};
    bool registered = false;
    bool timerRunning = false;
    int timerResolutionRequests = 0;

    // What the capture asked for, in order ("register", "registerWatch", "unregister", "startTimer",
    // "stopTimer", "beginPeriod", "endPeriod", "readParams", "writeParams",
    // "accelerationOff"), and the diagnostic lines.
    std::vector<std::string> calls;
    std::vector<std::string> lines;
    std::vector<std::string> consoleLines;
    std::vector<runner::MouseParams> writes;
    std::vector<runner::RawDeviceHandle> queriedDevices;

    runner::RawMouseCapture* capture = nullptr;

    // One timer period ends, as the real timer would end it.
    void tick(int periods = 1) {
        for (int i = 0; i < periods; ++i) {
            if (timerRunning) capture->onTimerTick();
        }
    }
    // A timer message that was already queued when the timer stopped.
    void queuedTick() { capture->onTimerTick(); }
    // Mouse reports arrive; only a registered capture receives them.
    void packets(int count, runner::RawPacket kind = runner::RawPacket::mouse, runner::RawDeviceHandle device = 7) {
        for (int i = 0; i < count; ++i) {
            if (registered) capture->onRawInput(kind, device);
        }
    }
};

class FakeRawMouseOs final : public runner::RawMouseOs {
public:
    explicit FakeRawMouseOs(std::shared_ptr<FakeRawMouseSystem> system) : m_system(std::move(system)) {}

    void bind(runner::RawMouseCapture& capture) override { m_system->capture = &capture; }
    runner::RawInputSupport support() const override { return m_system->support; }

    bool registerRawInput(runner::RawInputUse use) override {
        m_system->calls.push_back(use == runner::RawInputUse::capture ? "register" : "registerWatch");
        if (!m_system->registrationSucceeds) return false;
        m_system->registered = true;
        return true;
    }
    void unregisterRawInput() override {
        m_system->calls.push_back("unregister");
        m_system->registered = false;
    }
    void startPeriodTimer() override {
        m_system->calls.push_back("startTimer");
        m_system->timerRunning = true;
    }
    void stopPeriodTimer() override {
        m_system->calls.push_back("stopTimer");
        m_system->timerRunning = false;
    }
    void beginTimerResolution() override {
        m_system->calls.push_back("beginPeriod");
        ++m_system->timerResolutionRequests;
    }
    void endTimerResolution() override {
        m_system->calls.push_back("endPeriod");
        --m_system->timerResolutionRequests;
    }
    std::optional<runner::MouseParams> readMouseParams(std::string& error) override {
        m_system->calls.push_back("readParams");
        if (!m_system->paramsReadSucceeds) {
            error = "the server refused";
            return std::nullopt;
        }
        return m_system->mouseParams;
    }
    void recordSavedParams(const runner::MouseParams& params) override {
        m_system->calls.push_back("record");
        m_system->record = params;
        m_system->recordOwner = FakeRawMouseSystem::RecordOwner::self;
    }
    void clearSavedParams() override {
        m_system->calls.push_back("clearRecord");
        m_system->record.reset();
        m_system->recordOwner = FakeRawMouseSystem::RecordOwner::none;
    }
    std::optional<runner::MouseParams> liveRecordOfOtherCapture() override {
        if (m_system->recordOwner != FakeRawMouseSystem::RecordOwner::otherLive) return std::nullopt;
        return m_system->record;
    }
    std::optional<runner::MouseParams> takeAbandonedRecord() override {
        if (m_system->recordOwner != FakeRawMouseSystem::RecordOwner::otherDead) return std::nullopt;
        const auto record = m_system->record;
        m_system->record.reset();
        m_system->recordOwner = FakeRawMouseSystem::RecordOwner::none;
        return record;
    }
    void enterExitPath() override { m_system->calls.push_back("exitPath"); }
    void consoleLine(const std::string& line) override { m_system->consoleLines.push_back(line); }
    void writeMouseParams(const runner::MouseParams& params) override {
        m_system->calls.push_back("writeParams");
        m_system->writes.push_back(params);
        m_system->mouseParams = params;
    }
    void switchAccelerationOff() override {
        m_system->calls.push_back("accelerationOff");
        m_system->mouseParams = runner::MouseParams{{0, 0, 0}};
    }
    runner::RawDeviceQuery queryDevice(runner::RawDeviceHandle device) override {
        m_system->queriedDevices.push_back(device);
        return m_system->device;
    }
    std::uint64_t monotonicMillis() override { return m_system->nowMs; }
    void debugOutput(const std::string& line) override { m_system->lines.push_back(line); }

private:
    std::shared_ptr<FakeRawMouseSystem> m_system;
};

}  // namespace quib::testing
