// Message boxes, the About box and the runtime's warning, error and fatal
// reports.
#include "runtime/window/boxes.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/window/globals.h"

namespace rv {
namespace {

// Captions (1-3) and messages (4-8) of the runtime's own reports. Entry 7
// holds both start-up failures it stands for.
const char* runtime_message(int code) {
    switch (code) {
        case 1: return "Ravendel Warning";
        case 2: return "Ravendel Error";
        case 3: return "Ravendel Fatal Error";
        case 4: return "Out of Memory";
        case 5: return "Internal Error - unexpected error";
        case 6: return "Possible internal inconsistency";
        case 7: return "INITIALMENU failedINITIALSETTINGS failed";
        default: return "";
    }
}

// The buffer holds the three strings plus 16 bytes for the line number and the terminator, and is
// cut back to the length snprintf reports, or to empty when it reports an error.
std::string format_report(const char* fmt, int code, const char* module, int line) {
    const char* msg = runtime_message(code);
    if (!module) module = "";
    std::string out(std::strlen(fmt) + std::strlen(msg) + std::strlen(module) + 16, '\0');
    int n = std::snprintf(out.data(), out.size(), fmt, msg, module, line);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

// Any result other than OK, a failed box included, goes to runtime_fatal with code 0, which shows
// no second box.
void report(int caption_code, unsigned icon, int code, const char* module, int line) {
    std::string text = format_report("%s\nfile \"%s\", line %d", code, module, line);
    int result =
        plat::message_box(G().frame, text, runtime_message(caption_code), plat::kBoxOk | icon | plat::kBoxTaskModal);
    if (result != plat::kIdOk) runtime_fatal(0, module, line);
}

}  // namespace
}  // namespace rv

using namespace rv;

int message_box(const char* text, const char* caption, int32_t flags) {
    unsigned f = static_cast<unsigned>(flags);
    // A box that is not system-modal is made task-modal.
    if (!(f & plat::kBoxSystemModal)) f |= plat::kBoxTaskModal;
    return plat::message_box(G().frame, text ? text : "", caption ? caption : "", f);
}

int about_set_text(const char* text) {
    // Null text, or text longer than 512 bytes, is refused with -1 and leaves the stored text as
    // it was.
    if (!text) return -1;
    size_t n = std::strlen(text);
    if (n > 512) return -1;
    std::lock_guard<std::mutex> lock(G().about_lock);
    G().about_text.assign(text, n);
    return 0;
}

void about_show() {
    // The text is copied under the lock, so the lock is not held while the box waits for the user.
    std::string text;
    {
        std::lock_guard<std::mutex> lock(G().about_lock);
        text = G().about_text;
    }
    int r =
        plat::message_box(G().frame, text, G().title, plat::kBoxOk | plat::kBoxIconInformation | plat::kBoxTaskModal);
    // A result of 0 from the box is reported as runtime error 4.
    if (r == 0) runtime_error(4, "rvgact", __LINE__);
}

void runtime_warning(int code, const char* module, int line) {
    report(1, plat::kBoxIconExclamation, code, module, line);
}

void runtime_error(int code, const char* module, int line) { report(2, plat::kBoxIconStop, code, module, line); }

void runtime_fatal(int code, const char* module, int line) {
    // Code 0 skips the box; report passes 0 after its own box was shown.
    if (code != 0) {
        std::string text = format_report("%s, file \"%s\", line %d", code, module, line);
        plat::message_box(G().frame, text, runtime_message(3), plat::kBoxOk | plat::kBoxIconStop | plat::kBoxTaskModal);
    }
    // Menus go to their idle state, then the cleanups run in the order they were added, before
    // plat::process_exit(-1).
    set_idle_menus();
    for (auto fn : G().cleanup_list) fn();
    plat::process_exit(-1);
}

bool runtime_add_cleanup(void (*fn)()) {
    // At most 32 functions are kept; later ones are refused with false, and a function added twice
    // runs twice.
    if (G().cleanup_list.size() >= 32) return false;
    G().cleanup_list.push_back(fn);
    return true;
}
