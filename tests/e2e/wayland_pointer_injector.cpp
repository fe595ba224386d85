// Injects relative pointer motion at known rates into a wlroots compositor (sway in the
// tests) through its virtual-pointer protocol, for the polling tests on Wayland.
//
// It keeps one virtual pointer alive for its whole life: a compositor's seat has a
// pointer only while some pointer device exists, so a client binds its pointer only
// then, and a device made per move would never reach a window. Commands on standard
// input, one per line, each answered on standard output once done:
//   centre              moves the pointer to the middle of the output ("ok")
//   inject RATE MS      sends motion + frame at RATE Hz for MS milliseconds ("sent N")
//   quit
// Each motion carries the time it was due on the monotonic clock, in milliseconds (the
// protocol's unit), so the receiver can check that times come from the events.
//
// The protocol's XML is not packaged by Debian, so the two interfaces are described
// here by hand: only their requests, which is all a client sends.

#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>

namespace {

extern const wl_interface virtualPointerInterface;

const wl_interface* managerCreateTypes[] = {&wl_seat_interface, &virtualPointerInterface};
const wl_message managerRequests[] = {
    {"create_virtual_pointer", "?on", managerCreateTypes},
    {"destroy", "", nullptr},
};
const wl_interface managerInterface = {"zwlr_virtual_pointer_manager_v1", 1, 2, managerRequests, 0, nullptr};

const wl_interface* noTypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_message virtualPointerRequests[] = {
    {"motion", "uff", noTypes},   {"motion_absolute", "uuuuu", noTypes},
    {"button", "uuu", noTypes},   {"axis", "uuf", noTypes},
    {"frame", "", noTypes},       {"axis_source", "u", noTypes},
    {"axis_stop", "uu", noTypes}, {"axis_discrete", "uufi", noTypes},
    {"destroy", "", noTypes},
};
const wl_interface virtualPointerInterface = {"zwlr_virtual_pointer_v1", 1, 9, virtualPointerRequests, 0, nullptr};

enum ManagerRequest : std::uint32_t { kCreateVirtualPointer = 0, kManagerDestroy = 1 };
enum PointerRequest : std::uint32_t { kMotion = 0, kMotionAbsolute = 1, kFrame = 4, kPointerDestroy = 8 };

struct Globals {
    wl_seat* seat = nullptr;
    wl_proxy* manager = nullptr;
};

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat)
        globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, managerInterface.name) == 0 && !globals->manager)
        globals->manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &managerInterface, 1));
}
void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registryListener{&onGlobal, &onGlobalRemove};

std::int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void sleepUntil(std::int64_t ns) {
    const timespec at{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

std::uint32_t millisOf(std::int64_t ns) { return static_cast<std::uint32_t>(ns / 1'000'000); }

}  // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "wayland_pointer_injector: cannot connect to the compositor\n");
        return 2;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &globals);
    wl_display_roundtrip(display);
    if (!globals.seat || !globals.manager) {
        std::fprintf(stderr, "wayland_pointer_injector: the compositor offers no %s\n",
                     globals.seat ? managerInterface.name : "seat");
        return 2;
    }
    wl_proxy* pointer = wl_proxy_marshal_constructor(globals.manager, kCreateVirtualPointer, &virtualPointerInterface,
                                                     globals.seat, nullptr);
    wl_display_roundtrip(display);

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream command(line);
        std::string verb;
        command >> verb;
        if (verb == "quit") break;
        if (verb == "centre") {
            wl_proxy_marshal(pointer, kMotionAbsolute, millisOf(monotonicNs()), 500u, 500u, 1000u, 1000u);
            wl_proxy_marshal(pointer, kFrame);
            wl_display_roundtrip(display);
            std::cout << "ok" << std::endl;
        } else if (verb == "inject") {
            int rate = 0;
            int durationMs = 0;
            command >> rate >> durationMs;
            if (rate <= 0 || durationMs <= 0) {
                std::cout << "error: inject RATE MS" << std::endl;
                continue;
            }
            const std::int64_t periodNs = 1'000'000'000LL / rate;
            const std::int64_t count = static_cast<std::int64_t>(durationMs) * rate / 1000;
            const std::int64_t start = monotonicNs();
            for (std::int64_t i = 0; i < count; ++i) {
                const std::int64_t due = start + i * periodNs;
                sleepUntil(due);
                // Left and right in turn, so that the pointer stays where it is.
                const wl_fixed_t dx = wl_fixed_from_int(i % 2 == 0 ? 1 : -1);
                wl_proxy_marshal(pointer, kMotion, millisOf(due), dx, wl_fixed_from_int(0));
                wl_proxy_marshal(pointer, kFrame);
                if (wl_display_flush(display) < 0 && errno != EAGAIN) {
                    std::fprintf(stderr, "wayland_pointer_injector: the connection failed\n");
                    return 1;
                }
            }
            wl_display_roundtrip(display);
            std::cout << "sent " << count << std::endl;
        } else if (!verb.empty()) {
            std::cout << "error: unknown command " << verb << std::endl;
        }
    }
    wl_proxy_marshal(pointer, kPointerDestroy);
    wl_proxy_destroy(pointer);
    wl_proxy_marshal(globals.manager, kManagerDestroy);
    wl_proxy_destroy(globals.manager);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
