// Waits for a program's start-up to reach a point on the X server and prints
// how many milliseconds passed since the given start time (seconds since the
// epoch, as `date +%s.%N` prints it).
//   pixel_wait <start> <RRGGBB> <N> [timeout seconds]
//       until at least N pixels of the root window have colour RRGGBB
//   pixel_wait --window <start> <pid> [timeout seconds]
//       until a window of process <pid> (its _NET_WM_PID) is viewable
// Exits with status 1 when the timeout passes first.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <thread>

namespace {

double now() { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); }

// Counts the root window's pixels of one colour. The screen is read into
// shared memory and scanned in place: the watcher must cost the X server and
// the processor little, or it slows down the program it watches (a
// two-thread program more than a one-thread one on a small machine).
class RootReader {
public:
    RootReader(Display* d, Window root, const XWindowAttributes& a) : d_(d), root_(root), a_(a) {
        int major = 0, minor = 0;
        Bool pixmaps = False;
        if (!XShmQueryVersion(d, &major, &minor, &pixmaps)) return;
        img_ = XShmCreateImage(d, a.visual, static_cast<unsigned>(a.depth), ZPixmap, nullptr, &info_,
                               static_cast<unsigned>(a.width), static_cast<unsigned>(a.height));
        if (!img_) return;
        info_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(img_->bytes_per_line) * img_->height, IPC_CREAT | 0600);
        if (info_.shmid < 0) {
            drop_image();
            return;
        }
        info_.shmaddr = img_->data = static_cast<char*>(shmat(info_.shmid, nullptr, 0));
        shmctl(info_.shmid, IPC_RMID, nullptr);  // gone once both sides detach
        info_.readOnly = False;
        if (info_.shmaddr == reinterpret_cast<char*>(-1) || !XShmAttach(d, &info_)) {
            drop_image();
            return;
        }
        XSync(d, False);
        attached_ = true;
    }
    ~RootReader() {
        if (attached_) XShmDetach(d_, &info_);
        drop_image();
    }
    long count(unsigned long colour) {
        if (!attached_) return count_without_shm(colour);
        if (!XShmGetImage(d_, root_, img_, 0, 0, AllPlanes)) return 0;
        long n = 0;
        if (img_->bits_per_pixel == 32) {
            for (int y = 0; y < img_->height; ++y) {
                const auto* row =
                    reinterpret_cast<const uint32_t*>(img_->data + static_cast<long>(y) * img_->bytes_per_line);
                for (int x = 0; x < img_->width; ++x) n += (row[x] & 0xFFFFFFu) == colour;
            }
            return n;
        }
        for (int y = 0; y < img_->height; ++y)
            for (int x = 0; x < img_->width; ++x) n += (XGetPixel(img_, x, y) & 0xFFFFFF) == colour;
        return n;
    }

private:
    void drop_image() {
        if (info_.shmaddr && info_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(info_.shmaddr);
        info_.shmaddr = nullptr;
        if (img_) {
            img_->data = nullptr;
            XDestroyImage(img_);
        }
        img_ = nullptr;
    }
    long count_without_shm(unsigned long colour) {
        XImage* img = XGetImage(d_, root_, 0, 0, a_.width, a_.height, AllPlanes, ZPixmap);
        long n = 0;
        for (int y = 0; img && y < a_.height; ++y)
            for (int x = 0; x < a_.width; ++x) n += (XGetPixel(img, x, y) & 0xFFFFFF) == colour;
        if (img) XDestroyImage(img);
        return n;
    }

    Display* d_;
    Window root_;
    XWindowAttributes a_;
    XShmSegmentInfo info_{};
    XImage* img_ = nullptr;
    bool attached_ = false;
};

// True when `w` or a window below it belongs to `pid` and is viewable.
bool viewable_window_of(Display* d, Window w, Atom pid_atom, unsigned long pid) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr) {
        unsigned long owner = count == 1 && format == 32 ? *reinterpret_cast<unsigned long*>(data) : 0;
        XFree(data);
        XWindowAttributes a;
        if (owner == pid && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return true;
    }
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return false;
    bool found = false;
    for (unsigned int i = 0; i < n && !found; ++i) found = viewable_window_of(d, children[i], pid_atom, pid);
    if (children) XFree(children);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    const bool window_mode = argc > 1 && std::strcmp(argv[1], "--window") == 0;
    if (window_mode) {
        ++argv;
        --argc;
    }
    if (argc < (window_mode ? 3 : 4)) return 2;
    const double start = std::atof(argv[1]);
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    // Windows come and go while the tree is walked (a window destroyed
    // between listing and asking about it): such errors are not fatal here.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Window root = DefaultRootWindow(d);
    XWindowAttributes a;
    XGetWindowAttributes(d, root, &a);
    const unsigned long colour = window_mode ? 0 : std::strtoul(argv[2], nullptr, 16);
    const long want = window_mode ? 0 : std::atol(argv[3]);
    const unsigned long pid = window_mode ? std::strtoul(argv[2], nullptr, 10) : 0;
    const int timeout_arg = window_mode ? 3 : 4;
    const double timeout = argc > timeout_arg ? std::atof(argv[timeout_arg]) : 30;
    const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", False);
    RootReader reader(d, root, a);
    while (now() - start < timeout) {
        const bool reached =
            window_mode ? viewable_window_of(d, root, pid_atom, pid) : reader.count(colour) >= want;
        if (reached) {
            std::printf("%.1f\n", (now() - start) * 1000.0);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 1;
}
