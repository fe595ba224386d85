// Injects relative pointer motion through XTest at a fixed rate, the way a mouse
// with that report rate would move the pointer; each event is one raw report for
// XInput2. Also makes and removes a second master pointer, whose own XTest
// device is a second source of raw reports.
//
// Usage: xtest_motion RATE_HZ DURATION_MS [MASTER]
//          moves the core pointer, or with MASTER the master pointer of that name
//          (its reports come from its "MASTER XTEST pointer" device); prints the
//          number of events sent and the rate achieved.
//        xtest_motion --hold-master MASTER
//          makes the master pointer, prints "ready" and keeps it until its standard
//          input ends (the server removes it with the client that made it); exits
//          77 when the server refuses it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/e2e/x_pointer_driver.h"

#include <X11/extensions/XInput2.h>

namespace {

constexpr int kSkipped = 77;

// The id of the master pointer named "MASTER pointer", or -1.
int masterPointer(Display* display, const std::string& master) {
    const std::string wanted = master + " pointer";
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllMasterDevices, &count);
    int id = -1;
    for (int i = 0; i < count; ++i)
        if (devices[i].use == XIMasterPointer && wanted == devices[i].name) id = devices[i].deviceid;
    XIFreeDeviceInfo(devices);
    return id;
}

bool hasXInput2(Display* display) {
    int opcode = 0;
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 2;
    return XQueryExtension(display, "XInputExtension", &opcode, &event, &error) &&
           XIQueryVersion(display, &major, &minor) == Success;
}

int errorCode = 0;
int recordError(Display*, XErrorEvent* event) {
    errorCode = event->error_code;
    return 0;
}

int addMaster(Display* display, const std::string& master) {
    if (!hasXInput2(display)) {
        std::fprintf(stderr, "xtest_motion: the X server has no XInput 2\n");
        return kSkipped;
    }
    if (masterPointer(display, master) >= 0) return 0;
    XIAddMasterInfo add{};
    add.type = XIAddMaster;
    add.name = const_cast<char*>(master.c_str());
    add.send_core = True;
    add.enable = True;
    XSetErrorHandler(&recordError);
    XIChangeHierarchy(display, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&add), 1);
    XSync(display, False);
    if (errorCode != 0 || masterPointer(display, master) < 0) {
        std::fprintf(stderr, "xtest_motion: the X server refused a second master pointer (error %d)\n", errorCode);
        return kSkipped;
    }
    return 0;
}

int removeMaster(Display* display, const std::string& master) {
    const int id = hasXInput2(display) ? masterPointer(display, master) : -1;
    if (id < 0) return 0;
    XIRemoveMasterInfo remove{};
    remove.type = XIRemoveMaster;
    remove.deviceid = id;
    remove.return_mode = XIFloating;
    XIChangeHierarchy(display, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&remove), 1);
    XSync(display, False);
    return 0;
}

// Keeps the connection, and with it the master, until standard input ends.
int holdMaster(Display* display, const std::string& master) {
    if (const int added = addMaster(display, master); added != 0) return added;
    std::printf("ready\n");
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    return removeMaster(display, master);
}

}  // namespace

int main(int argc, char** argv) {
    quib::e2e::XPointerDriver driver;
    if (!driver.connected()) {
        std::fprintf(stderr, "xtest_motion: cannot open the display\n");
        return 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--hold-master") == 0) return holdMaster(driver.display(), argv[2]);

    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s RATE_HZ DURATION_MS [MASTER]\n", argv[0]);
        return 2;
    }
    const long rate = std::strtol(argv[1], nullptr, 10);
    const long durationMs = std::strtol(argv[2], nullptr, 10);
    if (rate <= 0 || rate > 100000 || durationMs <= 0) {
        std::fprintf(stderr, "xtest_motion: bad rate or duration\n");
        return 2;
    }
    if (argc == 4) {
        // XTest moves this client's pointer: make it the other master's.
        const int id = hasXInput2(driver.display()) ? masterPointer(driver.display(), argv[3]) : -1;
        if (id < 0) {
            std::fprintf(stderr, "xtest_motion: no master pointer named %s\n", argv[3]);
            return 1;
        }
        XISetClientPointer(driver.display(), None, id);
    }
    const int total = static_cast<int>(rate * durationMs / 1000);
    const auto start = std::chrono::steady_clock::now();
    driver.moveAtRate(total, static_cast<int>(rate));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("sent %d events in %.3f s: %.1f Hz\n", total, seconds, total / seconds);
    return 0;
}
