// Menus as plain data. The frame shows its bar from this model; every change
// becomes visible with frame_draw_menu_bar().
#include "runtime/platform/menu_model.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace rv::plat {

namespace {
// Handles are checked against this set before use, so a destroyed or foreign pointer is rejected.
// The mutex guards only the set, not the menus' items.
std::mutex g_registry_mutex;
std::set<MenuObject*>& registry() {
    static std::set<MenuObject*> menus;
    return menus;
}

MenuHandle create(bool bar) {
    auto* m = new MenuObject;
    m->bar = bar;
    std::lock_guard<std::mutex> lock(g_registry_mutex);
    registry().insert(m);
    return m;
}
}  // namespace

MenuHandle menu_create_bar() { return create(true); }
MenuHandle menu_create_popup() { return create(false); }

bool menu_is_valid(MenuHandle m) {
    if (!m) return false;
    std::lock_guard<std::mutex> lock(g_registry_mutex);
    return registry().count(m) != 0;
}

// Submenus are destroyed first, depth first. A popup reached twice is already invalid the second
// time and is skipped.
void menu_destroy(MenuHandle m) {
    if (!menu_is_valid(m)) return;
    for (auto& item : m->items)
        if (item.popup) menu_destroy(item.popup);
    {
        std::lock_guard<std::mutex> lock(g_registry_mutex);
        registry().erase(m);
    }
    delete m;
}

// Returns -1 for an invalid handle, so an empty menu (0) can be told apart.
int menu_count(MenuHandle m) { return menu_is_valid(m) ? static_cast<int>(m->items.size()) : -1; }

bool menu_insert(MenuHandle m, int pos, const MenuItem& item) {
    if (!menu_is_valid(m)) return false;
    if (item.popup && !menu_is_valid(item.popup)) return false;
    int n = static_cast<int>(m->items.size());
    // An out-of-range position appends. With 3 items, pos -1 or 7 both insert at index 3.
    if (pos < 0 || pos > n) pos = n;
    m->items.insert(m->items.begin() + pos, item);
    ++m->revision;
    return true;
}

// With `destroy_popup` false, the detached submenu stays valid and the caller keeps it.
bool menu_remove(MenuHandle m, int pos, bool destroy_popup) {
    if (!menu_is_valid(m) || pos < 0 || pos >= static_cast<int>(m->items.size())) return false;
    MenuHandle popup = m->items[pos].popup;
    m->items.erase(m->items.begin() + pos);
    if (popup && destroy_popup) menu_destroy(popup);
    ++m->revision;
    return true;
}

bool menu_get(MenuHandle m, int pos, MenuItem& out) {
    if (!menu_is_valid(m) || pos < 0 || pos >= static_cast<int>(m->items.size())) return false;
    out = m->items[pos];
    return true;
}

bool menu_set(MenuHandle m, int pos, const MenuItem& item) {
    if (!menu_is_valid(m) || pos < 0 || pos >= static_cast<int>(m->items.size())) return false;
    if (item.popup && !menu_is_valid(item.popup)) return false;
    m->items[pos] = item;
    ++m->revision;
    return true;
}

// Searches depth first, and the first match wins. Popup, separator and system-button items never
// match by id, but their submenus are searched.
bool menu_find_id(MenuHandle m, int id, MenuHandle* owner, int* pos) {
    if (!menu_is_valid(m)) return false;
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& item = m->items[i];
        if (!item.popup && !item.separator && !item.system_button && item.id == id) {
            if (owner) *owner = m;
            if (pos) *pos = static_cast<int>(i);
            return true;
        }
        if (item.popup && menu_find_id(item.popup, id, owner, pos)) return true;
    }
    return false;
}

}  // namespace rv::plat
