// Raw mouse capture on X11: XInput2 raw motion events, one per report of the
// physical device, read from a connection of our own (Qt keeps its own).

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runner/raw_mouse_capture.h"
#include "runner/raw_mouse_unix.h"
#include "runner/window_motion_pause_x11.h"
#include "zembrix/console.h"

// Xlib's macros (None, Bool, Status, ...) clash with Qt: include it last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace quib::runner {
namespace {

// Xlib reports protocol errors through one process-wide handler. While one of
// our requests is checked, errors on our connection are recorded here instead
// of ending the process; errors on other connections go to the previous handler.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : m_display(display) {
        s_active = this;
        m_previous = XSetErrorHandler(&ErrorTrap::handle);
    }
    ~ErrorTrap() {
        XSetErrorHandler(m_previous);
        s_active = nullptr;
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits until the server has handled every request so far; true if none failed.
    bool syncOk() {
        XSync(m_display, False);
        return m_errorCode == 0;
    }

private:
    static int handle(Display* display, XErrorEvent* event) {
        if (s_active && display == s_active->m_display) {
            if (s_active->m_errorCode == 0) s_active->m_errorCode = event->error_code;
            return 0;
        }
        return s_active && s_active->m_previous ? s_active->m_previous(display, event) : 0;
    }

    static inline ErrorTrap* s_active = nullptr;
    Display* m_display;
    XErrorHandler m_previous = nullptr;
    int m_errorCode = 0;
};

class X11RawMouseOs final : public RawMouseOs {
public:
    X11RawMouseOs() {
        // The display Qt is using: it may come from -display rather than $DISPLAY.
        const std::string qtDisplay = qtDisplayName();
        m_display = XOpenDisplay(qtDisplay.empty() ? nullptr : qtDisplay.c_str());
        if (!m_display) {
            const char* variable = std::getenv("DISPLAY");
            const std::string name = !qtDisplay.empty() ? qtDisplay : variable ? variable : "";
            m_support = RawInputSupport::unavailable(
                "No X11 display", !name.empty()
                                      ? "Cannot connect to the X server at " + name
                                      : std::string("DISPLAY is not set: raw mouse input needs an X server."));
            return;
        }
        XSetIOErrorExitHandler(m_display, &X11RawMouseOs::onConnectionLost, this);
        int event = 0;
        int error = 0;
        if (!XQueryExtension(m_display, "XInputExtension", &m_xiOpcode, &event, &error)) {
            fail(RawInputSupport::unavailable("XInput2 not available", "The X server has no XInputExtension."));
            return;
        }
        // Announcing 2.2 matters: a 2.0 client loses raw events while another client grabs.
        int major = 2;
        int minor = 2;
        if (XIQueryVersion(m_display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 2)) {
            fail(RawInputSupport::unavailable(
                "XInput 2.2 not available",
                "The X server offers XInput " + std::to_string(major) + "." + std::to_string(minor) + "."));
            return;
        }

        if (runsOnXWayland()) {
            // XWayland forwards motion only while the pointer is over one of its own
            // windows, and its pointer settings are not the compositor's.
            m_support.detail =
                "XWayland: raw motion arrives only while the pointer is over this window, and the pointer "
                "acceleration switched off for the run reaches XWayland only, not the compositor, which keeps "
                "accelerating. Started on the Wayland platform (without QT_QPA_PLATFORM=xcb), quib reads the "
                "compositor's relative motion with each report's own time.";
        }

        m_recordProperty = XInternAtom(m_display, "_QUIB_SAVED_POINTER_CONTROL", False);
        m_captureSelection = XInternAtom(m_display, "_QUIB_POINTER_CAPTURE", False);
        // Never mapped: it only owns the selection that marks a capture as alive.
        m_selectionOwner = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);

        m_motionPause = WindowMotionPause::forQtConnection();
        m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
            drain();
            // While the period timer runs, it reads the rest of the period's reports
            // just before it closes the period: one wake-up per period instead of
            // one per report (8000 a second for a fast mouse).
            if (m_timer.isActive()) m_notifier->setEnabled(false);
        });
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(RawMouseCapture::kPeriodMs);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            drain();
            m_notifier->setEnabled(usable());
            m_capture->onTimerTick();
        });
    }

    ~X11RawMouseOs() override {
        m_motionPause.reset();
        m_timer.stop();
        m_notifier.reset();
        if (m_display && !m_connectionLost) XCloseDisplay(m_display);
    }

    X11RawMouseOs(const X11RawMouseOs&) = delete;
    X11RawMouseOs& operator=(const X11RawMouseOs&) = delete;

    void bind(RawMouseCapture& capture) override { m_capture = &capture; }
    RawInputSupport support() const override { return m_support; }

    // Raw motion takes nothing from the pointer, so a watch selects it the same way.
    bool registerRawInput(RawInputUse use) override {
        if (!usable()) return false;
        if (!m_selected) {
            // Master devices only: selecting all devices would bring every report
            // twice, once from the physical device and once from its master.
            if (!selectRawMotion(true)) return false;
            m_selected = true;
            scheduleDrain();
        }
        // While reports are counted, quib's own windows need no pointer motion:
        // at a fast mouse's rate it would cost the UI thread far more than the count.
        if (m_motionPause && use == RawInputUse::capture) m_motionPause->pause();
        if (m_motionPause && use == RawInputUse::watch) m_motionPause->resume();
        return true;
    }

    void unregisterRawInput() override {
        if (m_motionPause) m_motionPause->resume();
        if (!usable()) return;
        selectRawMotion(false);
        // Reports that arrived before the selection ended still count.
        drain();
        m_selected = false;
    }

    void startPeriodTimer() override {
        if (usable()) m_timer.start();
    }

    void stopPeriodTimer() override {
        m_timer.stop();
        if (!usable()) return;
        drain();
        m_notifier->setEnabled(true);
    }

    // Linux timers are already precise to well below a millisecond.
    void beginTimerResolution() override {}
    void endTimerResolution() override {}

    std::optional<MouseParams> readMouseParams(std::string& error) override {
        if (!usable()) {
            error = "no connection to the X server";
            return std::nullopt;
        }
        // The end-to-end tests refuse the read this way to see that nothing changes then.
        if (const char* refusal = std::getenv("QUIB_TEST_REFUSE_POINTER_READ"); refusal && *refusal == '1') {
            error = "refused for a test";
            return std::nullopt;
        }
        int numerator = 0;
        int denominator = 0;
        int threshold = 0;
        ErrorTrap trap(m_display);
        XGetPointerControl(m_display, &numerator, &denominator, &threshold);
        const bool ok = trap.syncOk();
        scheduleDrain();
        if (!ok) {
            error = "the X server refused GetPointerControl";
            return std::nullopt;
        }
        if (denominator == 0) {
            error = "the X server reported an acceleration with denominator 0";
            return std::nullopt;
        }
        return MouseParams{{numerator, denominator, threshold}};
    }

    void recordSavedParams(const MouseParams& params) override {
        if (!usable()) return;
        const long values[3] = {params.values[0], params.values[1], params.values[2]};  // format 32 goes as long
        ErrorTrap trap(m_display);
        XChangeProperty(m_display, DefaultRootWindow(m_display), m_recordProperty, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(values), 3);
        XSetSelectionOwner(m_display, m_captureSelection, m_selectionOwner, CurrentTime);
        if (!trap.syncOk()) consoleLine("Raw mouse capture: cannot record the pointer settings on the X server");
        scheduleDrain();
    }

    void clearSavedParams() override {
        if (!usable()) return;
        ErrorTrap trap(m_display);
        XDeleteProperty(m_display, DefaultRootWindow(m_display), m_recordProperty);
        if (XGetSelectionOwner(m_display, m_captureSelection) == m_selectionOwner) {
            XSetSelectionOwner(m_display, m_captureSelection, None, CurrentTime);
        }
        trap.syncOk();
        scheduleDrain();
    }

    std::optional<MouseParams> liveRecordOfOtherCapture() override {
        if (!usable()) return std::nullopt;
        const Window owner = XGetSelectionOwner(m_display, m_captureSelection);
        std::optional<MouseParams> record;
        if (owner != None && owner != m_selectionOwner) record = readRecord(false);
        scheduleDrain();
        return record;
    }

    std::optional<MouseParams> takeAbandonedRecord() override {
        if (!usable()) return std::nullopt;
        // Grabbed, so that no capture starting in another process can set its
        // record between the look at the owner and the removal.
        XGrabServer(m_display);
        std::optional<MouseParams> record;
        if (XGetSelectionOwner(m_display, m_captureSelection) == None) record = readRecord(true);
        XUngrabServer(m_display);
        XSync(m_display, False);
        scheduleDrain();
        return record;
    }

    void enterExitPath() override { m_exiting = true; }

    void consoleLine(const std::string& line) override { zembrix::printError(QString::fromStdString(line)); }

    void writeMouseParams(const MouseParams& params) override {
        changePointerControl(params.values[0], params.values[1], params.values[2], true);
    }

    // Acceleration 1/1 moves the pointer exactly as far as the device reports;
    // the threshold is left as it is.
    void switchAccelerationOff() override { changePointerControl(1, 1, 0, false); }

    RawDeviceQuery queryDevice(RawDeviceHandle device) override {
        RawDeviceQuery query;
        if (!usable()) {
            query.outcome = RawDeviceQuery::Outcome::infoFailed;
            return query;
        }
        ErrorTrap trap(m_display);
        int count = 0;
        XIDeviceInfo* info = XIQueryDevice(m_display, static_cast<int>(device), &count);
        const bool ok = trap.syncOk() && info && count > 0;
        if (!ok) {
            query.outcome = RawDeviceQuery::Outcome::infoFailed;
        } else if (!info->name || !*info->name) {
            query.outcome = RawDeviceQuery::Outcome::noName;
        } else {
            query.name = info->name;
            readProductId(static_cast<int>(device), query);
        }
        if (info) XIFreeDeviceInfo(info);
        return query;
    }

    std::uint64_t monotonicMillis() override {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    }

    // No debugger channel here: the lines go to standard error, without the line feed
    // that the shared formatting puts at their end.
    void debugOutput(const std::string& line) override {
        QString text = QString::fromStdString(line);
        if (text.endsWith(u'\n')) text.chop(1);
        zembrix::printError(text);
    }

private:
    // Qt's own X connection's display name, empty when Qt does not run on xcb.
    static std::string qtDisplayName() {
        const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        Display* display = x11 ? x11->display() : nullptr;
        const char* name = display ? DisplayString(display) : nullptr;
        return name ? std::string(name) : std::string();
    }

    // Xlib calls this when the connection breaks instead of ending the process.
    // On the way out through exit() a second exit would be undefined: the
    // connection is marked lost and every later call skips it. Otherwise the
    // process ends as Xlib would end it, which runs the exit hook.
    static void onConnectionLost(Display*, void* self) {
        auto* os = static_cast<X11RawMouseOs*>(self);
        os->m_connectionLost = true;
        if (os->m_exiting) return;
        std::exit(1);
    }

    bool usable() const { return m_display && !m_connectionLost; }

    // XWayland names its input devices after itself ("xwayland-pointer:13"); newer
    // versions also announce an XWAYLAND extension.
    bool runsOnXWayland() const {
        int opcode = 0;
        int event = 0;
        int error = 0;
        if (XQueryExtension(m_display, "XWAYLAND", &opcode, &event, &error)) return true;
        int count = 0;
        XIDeviceInfo* devices = XIQueryDevice(m_display, XIAllDevices, &count);
        bool xwayland = false;
        for (int i = 0; i < count && !xwayland; ++i)
            xwayland = devices[i].name && std::string_view(devices[i].name).starts_with("xwayland-");
        if (devices) XIFreeDeviceInfo(devices);
        return xwayland;
    }

    // The three values of the record on the root window, if there is one.
    std::optional<MouseParams> readRecord(bool remove) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::optional<MouseParams> record;
        if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), m_recordProperty, 0, 3, remove ? True : False,
                               XA_INTEGER, &type, &format, &items, &after, &data) == Success &&
            type == XA_INTEGER && format == 32 && items == 3) {
            const auto* values = reinterpret_cast<const long*>(data);
            record = MouseParams{{static_cast<std::int32_t>(values[0]), static_cast<std::int32_t>(values[1]),
                                  static_cast<std::int32_t>(values[2])}};
        }
        if (data) XFree(data);
        return record;
    }

    void fail(RawInputSupport support) {
        m_support = std::move(support);
        XCloseDisplay(m_display);
        m_display = nullptr;
    }

    bool selectRawMotion(bool on) {
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        if (on) XISetMask(bits, XI_RawMotion);
        XIEventMask mask;
        mask.deviceid = XIAllMasterDevices;
        mask.mask_len = sizeof(bits);
        mask.mask = bits;
        ErrorTrap trap(m_display);
        XISelectEvents(m_display, DefaultRootWindow(m_display), &mask, 1);
        return trap.syncOk();
    }

    void changePointerControl(int numerator, int denominator, int threshold, bool setThreshold) {
        if (!usable()) return;
        ErrorTrap trap(m_display);
        XChangePointerControl(m_display, True, setThreshold ? True : False, numerator, denominator, threshold);
        // Synchronous, so that a restore has reached the server before the process ends.
        trap.syncOk();
        scheduleDrain();
    }

    // Vendor and product from the input driver's property, where it has one.
    void readProductId(int device, RawDeviceQuery& query) {
        const Atom property = XInternAtom(m_display, "Device Product ID", True);
        if (property == None) return;
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XIGetProperty(m_display, device, property, 0, 2, False, XA_INTEGER, &type, &format, &items, &after,
                          &data) == Success &&
            type == XA_INTEGER && format == 32 && items == 2) {
            const auto* ids = reinterpret_cast<const long*>(data);  // format 32 comes as long
            query.type = RawDeviceQuery::typeHid;
            query.vendorId = static_cast<std::uint32_t>(ids[0]);
            query.productId = static_cast<std::uint32_t>(ids[1]);
            query.usagePage = 1;  // a pointer device: generic desktop, mouse
            query.usage = 2;
        }
        if (data) XFree(data);
    }

    // Xlib moves events into its own queue whenever it waits for a reply; the
    // socket then has nothing left to read and the notifier stays quiet, so a
    // drain follows every call that waits.
    void scheduleDrain() {
        QMetaObject::invokeMethod(
            &m_timer, [this] { drain(); }, Qt::QueuedConnection);
    }

    void drain() {
        if (!usable()) {
            // A lost connection's socket stays readable: stop listening to it.
            if (m_notifier) m_notifier->setEnabled(false);
            return;
        }
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            XGenericEventCookie* cookie = &event.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != m_xiOpcode) continue;
            if (!XGetEventData(m_display, cookie)) continue;
            if (cookie->evtype == XI_RawMotion && m_selected) {
                const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
                m_capture->onRawInput(RawPacket::mouse, static_cast<RawDeviceHandle>(raw->sourceid));
            }
            XFreeEventData(m_display, cookie);
        }
    }

    RawMouseCapture* m_capture = nullptr;
    RawInputSupport m_support;
    Display* m_display = nullptr;
    bool m_connectionLost = false;
    bool m_exiting = false;
    Atom m_recordProperty = None;
    Atom m_captureSelection = None;
    Window m_selectionOwner = None;
    int m_xiOpcode = -1;
    bool m_selected = false;  // raw motion is selected: its events are counted
    // Null when Qt itself does not run on X11.
    std::unique_ptr<WindowMotionPause> m_motionPause;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_timer;
};

}  // namespace

std::unique_ptr<RawMouseOs> createX11RawMouseOs() { return std::make_unique<X11RawMouseOs>(); }

}  // namespace quib::runner
