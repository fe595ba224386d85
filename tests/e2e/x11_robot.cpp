/*
 * Finds windows, reads pixels and injects input over one Xlib connection that the constructor
 * opens and the destructor closes. The other methods use that connection unchecked, so callers
 * test connected() first. Screen grabs try a cached shared memory image and fall back to
 * XGetImage; both routes end in copyPixels, so callers get the same pixel format either way. Input
 * methods queue XTest requests and flush them, while click and tapKey also wait for the server.
 */
#include "tests/e2e/x11_robot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <thread>

namespace quib::e2e {
namespace {

bool g_xError = false;
// Stands in for Xlib's default handler, which would end the process on an error. It only sets the
// flag, so the code that installs it must clear the flag first and call XSync before reading it.
int recordXError(Display*, XErrorEvent*) {
    g_xError = true;
    return 0;
}

// Copies the pixels as 0xRRGGBB. 24-bit colour in 32-bit pixels of this machine's byte
// order (as Xvfb sends them) is copied row by row, fast enough to watch a whole window;
// anything else pixel by pixel.
void copyPixels(XImage* image, Image& result) {
    result.pixels.resize(static_cast<std::size_t>(result.width) * static_cast<std::size_t>(result.height));
    const int nativeOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    // The fast path reads whole 32-bit values, so masks and byte order must both match; with the
    // other byte order, red and blue would land in the wrong places.
    const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                        image->blue_mask == 0xFF && image->byte_order == nativeOrder;
    for (int y = 0; y < result.height; ++y) {
        auto* out = result.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(result.width);
        if (direct) {
            // Rows are stepped by bytes_per_line, not width * 4, because an XImage may pad its
            // rows.
            const auto* row = reinterpret_cast<const std::uint32_t*>(image->data + y * image->bytes_per_line);
            // The mask clears the top byte, which carries no colour: 0xFF102030 becomes 0x102030.
            for (int x = 0; x < result.width; ++x) out[x] = row[x] & 0xFFFFFFu;
        } else {
            for (int x = 0; x < result.width; ++x)
                out[x] = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
        }
    }
}

}  // namespace

// An image in a shared memory segment that the server fills in place (MIT-SHM): no
// copy of the pixels through the socket.
struct X11Robot::SharedImage {
    Display* display = nullptr;
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
    // True only while the server holds the segment; it decides whether the destructor sends a
    // detach request.
    bool attached = false;

    // Copes with a half-built object, since sharedImage can give up after any step. The server is
    // told to detach, and has done so, before this process unmaps the memory.
    ~SharedImage() {
        if (attached) {
            XShmDetach(display, &segment);
            XSync(display, False);
        }
        if (segment.shmaddr) shmdt(segment.shmaddr);
        if (image) {
            image->data = nullptr;  // the segment's, not the heap's
            XDestroyImage(image);
        }
    }
};

// The returned pointer is borrowed from m_shared and stays valid until a call with another size
// replaces the image or the robot is destroyed.
X11Robot::SharedImage* X11Robot::sharedImage(int width, int height) {
    if (!m_shareMemory) return nullptr;
    if (m_shared && m_shared->image->width == width && m_shared->image->height == height) return m_shared.get();
    m_shared.reset();
    // Each early return below leaves this false, so after one failed setup later grabs go straight
    // to XGetImage without trying again.
    m_shareMemory = false;  // until this one works
    if (!XShmQueryExtension(m_display)) return nullptr;
    auto shared = std::make_unique<SharedImage>();
    shared->display = m_display;
    const int screen = DefaultScreen(m_display);
    // No pixel memory exists yet: the call gets null data and works out the layout, whose
    // bytes_per_line then sets the segment's size.
    shared->image = XShmCreateImage(m_display, DefaultVisual(m_display, screen),
                                    static_cast<unsigned>(DefaultDepth(m_display, screen)), ZPixmap, nullptr,
                                    &shared->segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!shared->image) return nullptr;
    const int id =
        shmget(IPC_PRIVATE, static_cast<std::size_t>(shared->image->bytes_per_line) * static_cast<std::size_t>(height),
               IPC_CREAT | 0600);
    if (id < 0) return nullptr;
    shared->segment.shmid = id;
    shared->segment.shmaddr = shared->image->data = static_cast<char*>(shmat(id, nullptr, 0));
    // Marking the segment for removal right after shmat means that it cannot outlive the processes
    // using it, even after a crash. Linux still lets the server attach by id while this process
    // keeps it mapped. If shmat failed, the segment goes at once.
    shmctl(id, IPC_RMID, nullptr);  // gone once both sides have detached
    if (shared->segment.shmaddr == reinterpret_cast<char*>(-1)) {
        // shmat reports failure as -1, not null; resetting the pointer keeps the destructor from
        // passing it to shmdt.
        shared->segment.shmaddr = shared->image->data = nullptr;
        return nullptr;
    }
    shared->segment.readOnly = False;
    // A server on another machine refuses the segment with an X error, not a return value.
    g_xError = false;
    auto* previous = XSetErrorHandler(recordXError);
    shared->attached = XShmAttach(m_display, &shared->segment);
    // XShmAttach only queues a request. The round trip brings any error in while recordXError is
    // still installed; restoring the old handler earlier would let a refusal reach it.
    XSync(m_display, False);
    XSetErrorHandler(previous);
    if (!shared->attached || g_xError) {
        // The server never took the segment, so the destructor must not ask it to detach.
        shared->attached = false;
        return nullptr;
    }
    m_shareMemory = true;
    m_shared = std::move(shared);
    return m_shared.get();
}

X11Robot::X11Robot() {
    m_display = XOpenDisplay(nullptr);
    if (!m_display) {
        m_error = "cannot open the X display (is DISPLAY set?)";
        return;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(m_display, &eventBase, &errorBase, &major, &minor)) {
        // Closing and nulling the display here makes connected() false for this failure too, with
        // the reason kept in m_error.
        m_error = "the X server has no XTEST extension";
        XCloseDisplay(m_display);
        m_display = nullptr;
        return;
    }
    m_root = DefaultRootWindow(m_display);
}

X11Robot::~X11Robot() {
    // SharedImage's destructor talks to the server, so it has to run before the connection closes;
    // left to member destruction, it would run afterwards.
    m_shared.reset();
    if (m_display) XCloseDisplay(m_display);
}

std::optional<unsigned long> X11Robot::findWindow(const std::string& caption, int minWidth, int minHeight,
                                                  std::chrono::milliseconds timeout,
                                                  std::chrono::milliseconds pollInterval) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The test comes last, so even a zero timeout gets one look. Each failed look is followed by a
    // full sleep: with timeout 0 and interval 50 ms, the call returns nullopt after about 50 ms.
    do {
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(m_display, m_root, &rootReturn, &parent, &children, &count)) {
            std::optional<unsigned long> found;
            for (unsigned int i = 0; i < count && !found; ++i) {
                XWindowAttributes attributes;
                if (!XGetWindowAttributes(m_display, children[i], &attributes)) continue;
                if (attributes.map_state != IsViewable || attributes.width < minWidth ||
                    attributes.height < minHeight) {
                    continue;
                }
                char* name = nullptr;
                if (XFetchName(m_display, children[i], &name) && name) {
                    // The caption must match exactly, and the first match in the server's child
                    // order wins.
                    if (caption == name) found = children[i];
                    XFree(name);
                }
            }
            if (children) XFree(children);
            if (found) return found;
        }
        std::this_thread::sleep_for(pollInterval);
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

Rect X11Robot::windowRect(unsigned long window) {
    XWindowAttributes attributes;
    XGetWindowAttributes(m_display, window, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    // The attributes' x and y are relative to the parent, so the window's own origin (0, 0) is
    // translated to the root instead.
    XTranslateCoordinates(m_display, window, m_root, 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

std::uint32_t X11Robot::pixel(int x, int y) {
    XImage* image = XGetImage(m_display, m_root, x, y, 1, 1, AllPlanes, ZPixmap);
    // A failed read gives 0, which is also the value of a black pixel.
    if (!image) return 0;
    const auto value = static_cast<std::uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(image);
    return value;
}

Image X11Robot::grab(const Rect& area) {
    Image result;
    if (SharedImage* shared = sharedImage(area.width, area.height)) {
        // If this fails, control drops to XGetImage below, and the shared image stays cached for
        // the next grab.
        if (XShmGetImage(m_display, m_root, shared->image, area.x, area.y, AllPlanes)) {
            result.width = area.width;
            result.height = area.height;
            // The copy is needed because the next grab of this size overwrites the same segment.
            copyPixels(shared->image, result);
            return result;
        }
    }
    XImage* image = XGetImage(m_display, m_root, area.x, area.y, static_cast<unsigned>(area.width),
                              static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    // The result is still 0 x 0 with no pixels here, since its size is set only after a successful
    // read.
    if (!image) return result;
    result.width = area.width;
    result.height = area.height;
    copyPixels(image, result);
    XDestroyImage(image);
    return result;
}

void X11Robot::moveTo(int x, int y) {
    // Screen -1 means the screen the pointer is already on.
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    XFlush(m_display);
}

void X11Robot::buttonDown(int button) {
    XTestFakeButtonEvent(m_display, static_cast<unsigned>(button), True, CurrentTime);
    XFlush(m_display);
}

void X11Robot::buttonUp(int button) {
    XTestFakeButtonEvent(m_display, static_cast<unsigned>(button), False, CurrentTime);
    XFlush(m_display);
}

void X11Robot::keyDown(const char* keysymName) {
    // The name becomes a keysym and then a physical key, with no modifiers added. On a usual
    // layout "a" and "A" press the same key, so a capital needs Shift held through its own
    // keyDown.
    XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, XStringToKeysym(keysymName)), True, CurrentTime);
    XFlush(m_display);
}

void X11Robot::keyUp(const char* keysymName) {
    XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, XStringToKeysym(keysymName)), False, CurrentTime);
    XFlush(m_display);
}

void X11Robot::click(int x, int y, int button) {
    moveTo(x, y);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    buttonDown(button);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    buttonUp(button);
    // Waits until the server has processed the release, not until the application has reacted to
    // it.
    XSync(m_display, False);
}

void X11Robot::tapKey(const char* keysymName) {
    keyDown(keysymName);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    keyUp(keysymName);
    XSync(m_display, False);
}

void X11Robot::flush() { XFlush(m_display); }

void X11Robot::sync() { XSync(m_display, False); }

}  // namespace quib::e2e

namespace quib::e2e {

std::optional<std::pair<int, int>> X11Robot::minimumSize(unsigned long window) {
    XSizeHints hints{};
    long supplied = 0;
    // Hints without PMinSize count as no minimum, because min_width and min_height are then not
    // meaningful.
    if (!XGetWMNormalHints(m_display, window, &hints, &supplied) || !(hints.flags & PMinSize)) return std::nullopt;
    return std::make_pair(hints.min_width, hints.min_height);
}

void X11Robot::resize(unsigned long window, int width, int height) {
    XResizeWindow(m_display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(m_display);
}

void X11Robot::requestClose(unsigned long window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    // Format 32 makes Xlib read the data as longs, hence the l array: the protocol atom first,
    // then the timestamp.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, which decides itself whether to close.
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XFlush(m_display);
}

}  // namespace quib::e2e
