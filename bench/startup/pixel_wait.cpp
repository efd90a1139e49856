// Waits until at least N pixels of the root window have colour RRGGBB and
// prints how many milliseconds passed since the given start time (seconds
// since the epoch, as `date +%s.%N` prints it).
//   pixel_wait <start> <RRGGBB> <N> [timeout seconds]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    double start = std::atof(argv[1]);
    unsigned long colour = std::strtoul(argv[2], nullptr, 16);
    long want = std::atol(argv[3]);
    double timeout = argc > 4 ? std::atof(argv[4]) : 30;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    Window root = DefaultRootWindow(d);
    XWindowAttributes a;
    XGetWindowAttributes(d, root, &a);
    auto now = [] {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
    while (now() - start < timeout) {
        XImage* img = XGetImage(d, root, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        long n = 0;
        for (int y = 0; img && y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if ((XGetPixel(img, x, y) & 0xFFFFFF) == colour) ++n;
        if (img) XDestroyImage(img);
        if (n >= want) {
            std::printf("%.1f\n", (now() - start) * 1000.0);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 1;
}
