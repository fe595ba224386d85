#pragma once

#include <thread>

namespace zembrix {

// Reads the system's font configuration on a thread of its own, so that the work is
// done while the application connects to the display instead of when the first text is
// laid out. Where the toolkit needs no such configuration it does nothing.
//
// The toolkit loads the configuration itself on first use, and the library lets only
// one load win: `wait()` is called before the first text, so that the toolkit finds it
// ready instead of loading it a second time beside this thread.
class FontConfigPreload {
public:
    FontConfigPreload();
    ~FontConfigPreload() { wait(); }
    FontConfigPreload(const FontConfigPreload&) = delete;
    FontConfigPreload& operator=(const FontConfigPreload&) = delete;

    // Returns once the configuration is loaded (at once after the first call).
    void wait() {
        if (m_thread.joinable()) m_thread.join();
    }

private:
    std::thread m_thread;  // not started where there is nothing to read
};

}  // namespace zembrix
