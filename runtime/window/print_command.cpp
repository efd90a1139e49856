// The print command: the print dialog, one page with the whole surface at
// the page width, a progress dialog whose Cancel abandons the job, and at
// most one message box per command.
#include "runtime/window/print_command.h"

#include <vector>

#include <ravendel/images.h>

#include "runtime/dialog/template.h"
#include "runtime/graphics/draw_state.h"
#include "runtime/graphics/images/bmp.h"
#include "runtime/window/boxes.h"
#include "runtime/window/globals.h"
#include "runtime/window/selection.h"
#include "runtime/window/surface_link.h"
#include "runtime/window/window_state.h"

namespace rv {
namespace {

const char* const kModule = "rvgprint";

// The messages of the print command; 5, 6 and 7 are the progress dialog's.
const char* const kMessages[] = {
    "Error! Printing Aborted",
    "Error! Loading printer driver",
    "No Default Printer",
    "No Printer Driver",
    "Print: Printing Error",
    "Cancel",
    "Printing In Progress...",
    "Printing ",
    "Error! Loading printer driver",
};
constexpr int kInternalError = 9;

// One print command at a time (message thread).
struct PrintRun {
    bool message_shown = false;
    bool cancelled = false;
    plat::PrintJob* job = nullptr;
    plat::DialogHandle progress = nullptr;
};
PrintRun* g_run = nullptr;

void show_message(int index) {
    if (!g_run || g_run->message_shown) return;
    g_run->message_shown = true;
    RuntimeGlobals& g = G();
    WindowState* active = g.frame ? window_by_handle(plat::mdi_active_child(g.frame)) : nullptr;
    plat::WindowHandle owner = active && active->handle ? active->handle.load() : g.frame;
    plat::message_box(owner, print_message(index), g.title,
                      plat::kBoxOk | plat::kBoxIconInformation | plat::kBoxTaskModal);
}

// ----- the progress dialog, from a template built in memory

void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, static_cast<uint16_t>(v & 0xFFFF));
    put16(b, static_cast<uint16_t>(v >> 16));
}
void put_text(std::vector<uint8_t>& b, const char* text) {
    for (const char* p = text; *p; ++p) put16(b, static_cast<uint8_t>(*p));
    put16(b, 0);
}
void align4(std::vector<uint8_t>& b) {
    while (b.size() % 4) b.push_back(0);
}

enum : uint32_t {
    kWsChild = 0x40000000,
    kWsVisible = 0x10000000,
    kWsCaption = 0x00C00000,
    kWsSysMenu = 0x00080000,
    kWsTabStop = 0x00010000,
    kDsModalFrame = 0x80,
    kSsCenter = 0x1,
    kBsPushButton = 0x0,
};

void put_item(std::vector<uint8_t>& b, uint32_t style, int x, int y, int w, int h, int id, uint16_t cls,
              const char* text) {
    align4(b);
    put32(b, style);
    put32(b, 0);
    put16(b, static_cast<uint16_t>(x));
    put16(b, static_cast<uint16_t>(y));
    put16(b, static_cast<uint16_t>(w));
    put16(b, static_cast<uint16_t>(h));
    put16(b, static_cast<uint16_t>(id));
    put16(b, 0xFFFF);
    put16(b, cls);
    put_text(b, text);
    put16(b, 0);  // no creation data
}

std::vector<uint8_t> progress_template() {
    plat::Metrics m = plat::metrics();
    std::vector<uint8_t> b;
    put32(b, kWsVisible | kWsCaption | kWsSysMenu | kDsModalFrame);
    put32(b, 0);
    put16(b, 2);
    put16(b, static_cast<uint16_t>((m.screen_w - 100) / 5));
    put16(b, static_cast<uint16_t>((m.screen_h - 60) / 5));
    put16(b, 100);
    put16(b, 60);
    put16(b, 0);  // no menu
    put16(b, 0);  // the standard dialog class
    put_text(b, kMessages[7]);
    put_item(b, kWsChild | kWsVisible | kWsTabStop | kBsPushButton, 30, 40, 40, 14, 2, plat::kClassButton,
             kMessages[5]);
    put_item(b, kWsChild | kWsVisible | kSsCenter, 0, 15, 100, 20, 1, plat::kClassStatic, kMessages[6]);
    return b;
}

// Cancel (id 2; Esc and the close box too) abandons the job, gives the
// frame back and closes the dialog.
struct ProgressEvents final : plat::DialogEvents {
    void initialised(plat::DialogHandle) override {}
    void command(plat::DialogHandle d, int id, int) override {
        if (id != 2 || !g_run || g_run->cancelled) return;
        g_run->cancelled = true;
        plat::print_abort_document(g_run->job);
        plat::frame_set_enabled(G().frame, true);
        g_run->progress = nullptr;
        plat::dialog_end(d, 0);
    }
    void notify(plat::DialogHandle, int, int) override {}
    void scroll(plat::DialogHandle, int, int, int) override {}
    void resized(plat::DialogHandle, int) override {}
    void activated(plat::DialogHandle, bool) override {}
    void ended(plat::DialogHandle, int) override {}
    void destroyed(plat::DialogHandle d) override {
        if (g_run && g_run->progress == d) g_run->progress = nullptr;
    }
};
ProgressEvents g_progress_events;

plat::DialogHandle create_progress_dialog() {
    std::vector<uint8_t> bytes = progress_template();
    plat::DlgSpec spec;
    if (!dlg::decode_template(bytes.data(), bytes.size(), spec)) return nullptr;
    plat::DialogOwner owner;
    owner.window = G().frame;
    plat::DialogHandle d = plat::dialog_create(spec, owner, &g_progress_events, false);
    if (d) plat::dialog_show(d, 1);
    return d;
}

// The abort procedure: lets the window thread's messages through, the
// progress dialog's among them, and tells whether to go on.
bool keep_going() {
    plat::process_events();
    return g_run && !g_run->cancelled;
}

// The surface as 0xFFRRGGBB rows, through an image record of the whole
// surface. False when it cannot be captured.
bool capture_surface(DrawState& ds, std::vector<uint32_t>& pixels, int& w, int& h) {
    const int16_t x1 = static_cast<int16_t>(-ds.origin_x), y1 = static_cast<int16_t>(-ds.origin_y);
    const int16_t x2 = static_cast<int16_t>(x1 + ds.surface_width - 1);
    const int16_t y2 = static_cast<int16_t>(y1 + ds.surface_height - 1);
    const int32_t size = image_size(x1, y1, x2, y2);
    if (size <= 0) return false;
    std::vector<uint8_t> record;
    try {
        record.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        runtime_error(4, kModule, __LINE__);
        return false;
    }
    if (image_get(x1, y1, x2, y2, record.data()) == 0) return false;
    bmp::MemorySource source(record.data(), record.size());
    bmp::Record decoded;
    if (bmp::read(source, ds.surface_width, ds.surface_height, decoded) != 0) return false;
    w = decoded.layout.width;
    h = decoded.layout.height;
    pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        bmp::decode_row(decoded.bytes.get(), decoded.layout, y, pixels.data() + static_cast<size_t>(y) * w);
    return true;
}

// Prints one page; false when a step failed (its message is shown) or the
// user cancelled.
bool print_page(DrawState& ds) {
    plat::PrintJob* job = g_run->job;
    if (!plat::print_start_page(job)) {
        if (!g_run->cancelled) show_message(kInternalError);
        return false;
    }
    if (!keep_going()) return false;
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!capture_surface(ds, pixels, w, h)) {
        show_message(4);
        return false;
    }
    const plat::PageMetrics page = plat::print_page_metrics(job);
    const PrintTarget target = print_target(w, h, page.width, page.height, page.dpi_x, page.dpi_y);
    if (target.width <= 0 || target.height <= 0 ||
        !plat::print_stretch_image(job, pixels.data(), w, h, w, {0, 0, target.width, target.height})) {
        show_message(4);
        return false;
    }
    if (!keep_going()) return false;
    if (!plat::print_end_page(job)) {
        if (!g_run->cancelled) show_message(4);
        return false;
    }
    return true;
}

}  // namespace

const char* print_message(int index) {
    if (index >= 0 && index < static_cast<int>(sizeof kMessages / sizeof kMessages[0])) return kMessages[index];
    return "Print: Internal Error";
}

PrintTarget print_target(int image_w, int image_h, int page_w, int page_h, int dpi_x, int dpi_y) {
    if (image_w <= 0 || image_h <= 0 || page_w <= 0 || page_h <= 0 || dpi_x <= 0 || dpi_y <= 0) return {};
    // At the page width: h = image height / image width x (dpi y / dpi x) x
    // page width, in whole numbers so that nothing is lost to rounding
    // before truncating.
    const long long wide = static_cast<long long>(image_w) * dpi_x;
    const long long tall = static_cast<long long>(image_h) * dpi_y;
    const long long h = tall * page_w / wide;
    if (h <= page_h) return {page_w, static_cast<int>(h)};
    // Taller than the page: the page height decides, the width follows.
    return {static_cast<int>(wide * page_h / tall), page_h};
}

plat::DialogHandle print_progress_dialog() { return g_run ? g_run->progress : nullptr; }

void print_window() {
    RuntimeGlobals& g = G();
    if (g_run) return;  // a print is running already
    WindowState* ws = g.frame ? window_by_handle(plat::mdi_active_child(g.frame)) : nullptr;
    if (!ws || !ws->surface) return;
    DrawState* ds = surface_state(ws->surface);
    if (!ds || !ds->has_surface) return;
    PrintRun run;
    g_run = &run;

    // The program's drawing waits while the job runs, so the page shows one
    // moment of the surface; a program stopped while drawing is not waited
    // for without end.
    auto lock = lock_for_command(*ds);
    if (!lock.owns_lock()) {
        show_message(4);
        g_run = nullptr;
        return;
    }
    ThreadRecord& record = thread_record();
    int previous;
    {
        std::lock_guard<std::recursive_mutex> global(g.global_lock);
        previous = record.current_window;
        record.current_window = ws->number;
    }
    const bool was_closed = ws->closed.exchange(false);

    [&] {
        if (!plat::print_settings_exist() && !plat::print_settings_create()) {
            runtime_error(4, kModule, __LINE__);
            return;
        }
        if (!plat::print_dialog(g.frame)) {
            switch (plat::print_dialog_error()) {
                case plat::kPrintCancelled: break;
                case plat::kPrintLoadDriverFailed: show_message(1); break;
                case plat::kPrintNoDefaultPrinter: show_message(2); break;
                case plat::kPrintNoPrinterDevices: show_message(3); break;
                default: show_message(0); break;
            }
            return;
        }
        run.job = plat::print_start_document(ws->title());
        if (!run.job) {
            show_message(kInternalError);
            return;
        }
        run.progress = create_progress_dialog();
        if (!run.progress) {
            show_message(kInternalError);
            plat::print_delete(run.job);
            run.job = nullptr;
            return;
        }
        plat::frame_set_enabled(g.frame, false);
        bool ok = print_page(*ds);
        if (ok && keep_going() && !plat::print_end_document(run.job)) show_message(4);
        if (!run.cancelled) {
            // Also after a failed page: the frame is never left disabled.
            plat::frame_set_enabled(g.frame, true);
            if (plat::DialogHandle d = run.progress) {
                run.progress = nullptr;
                plat::dialog_end(d, 0);
            }
        }
        plat::print_delete(run.job);
        run.job = nullptr;
    }();

    if (was_closed) ws->closed = true;
    {
        std::lock_guard<std::recursive_mutex> global(g.global_lock);
        record.current_window = previous;
    }
    g_run = nullptr;
}

}  // namespace rv
