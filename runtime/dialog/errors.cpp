// Dialog errors: their texts and how they are reported.
#include <cstdio>
#include <string>

#include "runtime/diag/diag.h"
#include "runtime/dialog/dlg_internal.h"

namespace rv::dlg {

namespace {

// Replaces each "%s" in the pattern with a1 and then a2, where a null argument counts as empty. A
// third or later "%s" becomes empty, and any other '%' is copied as it is. For example, "Invalid
// style %s used for control %s" with "BS_OWNERDRAW" and "7" gives "Invalid style BS_OWNERDRAW used
// for control 7".
std::string format(const char* pattern, const char* a1, const char* a2) {
    std::string out;
    const char* args[2] = {a1 ? a1 : "", a2 ? a2 : ""};
    int next = 0;
    for (const char* p = pattern; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            out += next < 2 ? args[next] : "";
            ++next;
            // Steps over the 's' as well, so the pair is consumed as one unit.
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace

std::string dlg_error_text(int32_t code, const char* a1, const char* a2) {
    switch (code) {
        case kDlgErrNoComponentSystem:
            return "COMINITIALIZE must be called for a dialog box containing ActiveX controls";
        case kDlgErrNoContainer: return "The Dialog dynamic link library (RVDLGnnn.DLL) is missing or not registered";
        case kDlgErrExit: return "Program exception in DLGEXIT";
        case kDlgErrCreate: return "Program exception in DLGMODAL or DLGMODELESS";
        case kDlgErrEventHandler: return "Program exception in DLGSETCTRLEVENTHANDLER";
        case kDlgErrDisplay: return "Program exception while displaying a dialog box";
        case kDlgErrInvalidStyle: return format("Invalid style %s used for control %s", a1, a2);
        case kDlgErrControl: return format("Error creating ActiveX control %s - %s", a1, a2);
    }
    // Codes without a text of their own are shown by number; for example, code 12 gives "Error in
    // Dialog Procedures - 12".
    char number[16];
    std::snprintf(number, sizeof number, "%d", code);
    return format("Error in Dialog Procedures - %s", number, nullptr);
}

void dlg_error(int32_t code, const char* a1, const char* a2) {
    std::string text = dlg_error_text(code, a1, a2);
    // Only the two component-system codes pass -1 to the run-time report; every other code passes
    // -2.
    bool warning = code == kDlgErrNoComponentSystem || code == kDlgErrNoContainer;
    int exit_code = warning ? -1 : -2;
    int status = 0;
    traceback_report(text.c_str(), text.size(), &exit_code, &status);
}

namespace {
// COMINITIALIZE calls not yet undone on this thread.
thread_local int component_users = 0;
}  // namespace

bool component_system_ready() { return component_users > 0; }

// With no COMINITIALIZE call pending on this thread, the program is told to initialise first;
// otherwise the missing container is reported.
int32_t no_container_error() { return component_system_ready() ? kDlgErrNoContainer : kDlgErrNoComponentSystem; }

}  // namespace rv::dlg

void COMINITIALIZE(int32_t& status) {
    // The count is kept per thread. Each call adds one, and status is always 0.
    ++rv::dlg::component_users;
    status = 0;
}

void COMUNINITIALIZE() {
    // Never goes below zero, so extra COMUNINITIALIZE calls are ignored.
    if (rv::dlg::component_users > 0) --rv::dlg::component_users;
}
