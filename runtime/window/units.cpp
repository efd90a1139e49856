// Units are the numbered output channels of a program. This table says
// which unit shows in which child window.
#include "runtime/window/units.h"

#include <map>
#include <mutex>

#include <ravendel/windows.h>

#include "runtime/window/globals.h"
#include "runtime/window/window_state.h"

namespace rv {
namespace {

// Preset: units 0, 5 and 6, following the last chosen window until a
// program attaches them elsewhere.
enum class UnitKind { Preset, Window };
struct Unit {
    UnitKind kind;
    int window;
};

std::mutex g_units_lock;
std::map<int32_t, Unit>& units() {
    static auto* table = new std::map<int32_t, Unit>;
    return *table;
}

bool preconnected(int32_t unit) { return unit == 0 || unit == 5 || unit == 6; }

}  // namespace

void close_all_units() {
    std::lock_guard<std::mutex> lock(g_units_lock);
    units().clear();
}

bool window_has_unit(int number) {
    std::lock_guard<std::mutex> lock(g_units_lock);
    for (auto& [unit, u] : units())
        if (u.kind == UnitKind::Window && u.window == number) return true;
    return false;
}

}  // namespace rv

using namespace rv;

int unit_to_window(int32_t unit) {
    std::unique_lock<std::mutex> lock(g_units_lock);
    auto it = units().find(unit);
    if (it == units().end()) {
        if (!preconnected(unit)) return -1;
        it = units().emplace(unit, Unit{UnitKind::Preset, -1}).first;
    }
    if (it->second.kind == UnitKind::Window) return it->second.window;
    lock.unlock();
    std::lock_guard<std::recursive_mutex> g(G().global_lock);
    return G().last_chosen;
}

int window_to_unit(int32_t window_number) {
    {
        std::lock_guard<std::recursive_mutex> g(G().global_lock);
        if (window_number == G().last_chosen) return 0;
    }
    std::lock_guard<std::mutex> lock(g_units_lock);
    for (auto& [unit, u] : units())
        if (u.kind == UnitKind::Window && u.window == window_number) return unit;
    return -1;
}

int unit_open_window(int32_t unit, const char* title, const SizeRecord* size) {
    // The frame is no unit's window, and -1 stands for no unit.
    if (unit == kFrameUnit || unit == -1) return -1;
    if (size) {
        bool known = size->type == 1 || size->type == 2 || size->type == 4;
        if (!known || (size->type == 4 && (size->h <= 0 || size->w <= 0))) {
            set_graphics_result(8);
            return -1;
        }
    }
    {
        std::lock_guard<std::mutex> lock(g_units_lock);
        auto it = units().find(unit);
        if (it != units().end() && it->second.kind == UnitKind::Window) return -1;  // already open
    }
    std::string caption = title ? title : "";
    // A replacement window nobody has used serves instead of a new one, so
    // that closing and opening windows never runs out of slots.
    int n = take_replacement_window(caption);
    if (n < 0) n = open_child_window(caption);
    if (n < 0) return -1;
    if (size) {
        if (WindowRef ws = window_ref(n)) ws->set_first_show(*size);
    }
    {
        std::lock_guard<std::mutex> lock(g_units_lock);
        units()[unit] = Unit{UnitKind::Window, n};
    }
    choose_window(n);
    return n;
}

int unit_close(int32_t unit, int32_t keep) {
    int n = -1;
    {
        std::lock_guard<std::mutex> lock(g_units_lock);
        auto it = units().find(unit);
        if (it == units().end()) return -1;
        if (it->second.kind == UnitKind::Window) n = it->second.window;
        units().erase(it);
    }
    return n < 0 ? 0 : window_close(n, keep);
}
