// Dialogs on the runtime: a form with every control kind, shown modally or
// modelessly from the menu, with callbacks that keep controls in step and a
// tab control whose pages are dialogs of their own.
//
// The templates are in dialog_demo.rc, compiled into this program by
// rv_add_resources (see CMakeLists.txt).
#include <cstdio>
#include <cstring>
#include <string>

#include <ravendel/ravendel.h>

namespace {

constexpr int32_t kForm = 200, kNotesPage = 201, kColoursPage = 202;
constexpr int32_t kName = 1001, kSubscribe = 1002, kSmall = 1010, kMedium = 1011, kLarge = 1012;
constexpr int32_t kFruit = 1020, kToppings = 1021, kCity = 1030, kTransport = 1031;
constexpr int32_t kVolume = 1040, kVolumeText = 1041, kSpeed = 1050, kLevel = 1051, kCopies = 1061;
constexpr int32_t kTabs = 1070, kNotes = 2001, kColour = 3001;

// Dialog records belong to the program and stay at one address while shown.
DialogRecord g_form, g_notes, g_colours;

// Small helpers: the access operations take every argument by reference.
void set_text(DialogRecord& d, int32_t id, const std::string& t, int32_t index = INDEX_DEFAULT) {
    dlg_set_text(d, id, t.data(), static_cast<int32_t>(t.size()), &index);
}
std::string get_text(DialogRecord& d, int32_t id, int32_t index = INDEX_DEFAULT) {
    char field[256];
    int32_t len = sizeof field;
    if (!dlg_get_text(d, id, field, len, &index)) return {};
    std::string s(field, sizeof field);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}
int32_t get_int(DialogRecord& d, int32_t id, int32_t index = INDEX_DEFAULT) {
    int32_t v = 0;
    dlg_get_int(d, id, v, &index);
    return v;
}
void set_int(DialogRecord& d, int32_t id, int32_t v, int32_t index = INDEX_DEFAULT) { dlg_set_int(d, id, v, &index); }
bool get_logical(DialogRecord& d, int32_t id, int32_t index = INDEX_DEFAULT) {
    int32_t v = 0;
    dlg_get_logical(d, id, v, &index);
    return v & 1;
}
void set_logical(DialogRecord& d, int32_t id, bool v, int32_t index = INDEX_DEFAULT) {
    dlg_set_logical(d, id, v ? -1 : 0, &index);
}

// --- callbacks: (record, control id, reason) ---------------------------------

// The scroll bar moved: show its position in the static beside it. Values
// set inside a callback reach the window when the callback returns.
void volume_changed(DialogRecord& d, const int32_t&, const int32_t&) {
    set_text(d, kVolumeText, std::to_string(get_int(d, kVolume)));
}

// The slider drives the progress bar.
void speed_changed(DialogRecord& d, const int32_t&, const int32_t&) { set_int(d, kLevel, get_int(d, kSpeed)); }

// The check box enables the toppings list.
void subscribe_clicked(DialogRecord& d, const int32_t& id, const int32_t&) {
    set_logical(d, kToppings, get_logical(d, id), INDEX_ENABLED);
}

// Typing a name puts it into the title.
void name_changed(DialogRecord& d, const int32_t& id, const int32_t&) {
    std::string title = "Every control - " + get_text(d, id);
    dlg_set_title(d, title.data(), static_cast<int32_t>(title.size()));
}

// A fruit chosen in the list goes into the drop-down's edit field.
void fruit_chosen(DialogRecord& d, const int32_t& id, const int32_t&) { set_text(d, kCity, get_text(d, id)); }

// The form's own callback: INDEX_INIT when its window exists, INDEX_DESTROY
// when it goes. The tab pages are modeless dialogs placed in the tab control.
void form_event(DialogRecord& d, const int32_t&, const int32_t& reason) {
    if (reason != INDEX_INIT) return;
    intptr_t tabs = dlg_control_window(d, kTabs);
    int32_t hidden = 0;
    DLGMODELESS(g_notes, &hidden, &tabs);
    DLGMODELESS(g_colours, &hidden, &tabs);
    set_int(d, kTabs, kNotesPage, 1);  // page id of tab 1
    set_int(d, kTabs, kColoursPage, 2);
    set_int(d, kTabs, 1, INDEX_STATE);  // show tab 1
}

void prepare_form() {
    dlg_init(kForm, g_form);
    dlg_init(kNotesPage, g_notes);
    dlg_init(kColoursPage, g_colours);
    for (const char* c : {"Lisbon", "Porto", "Coimbra"}) set_text(g_form, kCity, c, INDEX_ADD_ITEM);
    for (const char* t : {"Cheese", "Olives", "Basil", "Pepper"}) set_text(g_form, kToppings, t, INDEX_ADD_ITEM);
    set_int(g_form, kTabs, 2, INDEX_ITEM_COUNT);
    set_text(g_form, kTabs, "Notes", 1);
    set_text(g_form, kTabs, "Colours", 2);
    for (const char* c : {"Red", "Green", "Blue"}) set_text(g_colours, kColour, c, INDEX_ADD_ITEM);
    set_text(g_colours, kColour, "Green");
    set_text(g_notes, kNotes, "Notes typed here stay in the page's record.");
    set_text(g_form, kName, "Ada");
    set_logical(g_form, kMedium, true);  // unchecks the group's other buttons
    set_int(g_form, kVolume, 0, INDEX_RANGE_MIN);
    set_int(g_form, kVolume, 50);
    set_text(g_form, kVolumeText, "50");
    set_int(g_form, kSpeed, 10, INDEX_TICK_FREQ);
    set_int(g_form, kCopies, 1);
    set_int(g_form, kCopies, 1, INDEX_RANGE_MIN);
    set_int(g_form, kCopies, 20, INDEX_RANGE_MAX);
    int32_t changed = INDEX_CHANGED;
    dlg_set_callback(g_form, kVolume, volume_changed);
    dlg_set_callback(g_form, kSpeed, speed_changed);
    dlg_set_callback(g_form, kSubscribe, subscribe_clicked);
    dlg_set_callback(g_form, kName, name_changed, &changed);
    dlg_set_callback(g_form, kFruit, fruit_chosen);
    dlg_set_callback(g_form, kForm, form_event);
}

void release_form() {
    dlg_uninit(g_colours);
    dlg_uninit(g_notes);
    dlg_uninit(g_form);
}

std::string summary() {
    std::string size = get_logical(g_form, kSmall) ? "small" : get_logical(g_form, kLarge) ? "large" : "medium";
    std::string toppings;
    for (int32_t slot = 1; slot <= get_int(g_form, kToppings); ++slot) {
        int32_t item = get_int(g_form, kToppings, slot);
        if (item == 0) break;
        toppings += (toppings.empty() ? "" : ", ") + get_text(g_form, kToppings, item);
    }
    return "Name: " + get_text(g_form, kName) + "\nSubscribed: " + (get_logical(g_form, kSubscribe) ? "yes" : "no") +
           "\nSize: " + size + "\nFruit: " + get_text(g_form, kFruit) + "\nToppings: " + toppings +
           "\nCity: " + get_text(g_form, kCity) + "\nTransport: " + get_text(g_form, kTransport) +
           "\nVolume: " + std::to_string(get_int(g_form, kVolume)) +
           "\nSpeed: " + std::to_string(get_int(g_form, kSpeed)) +
           "\nCopies: " + std::to_string(get_int(g_form, kCopies)) + "\nColour: " + get_text(g_colours, kColour) +
           "\nNotes: " + get_text(g_notes, kNotes);
}

// Menu routines run on the message thread; DLGMODAL returns when the user
// closes the form: 1 for OK, 2 for Cancel, Escape or the close box.
void show_modal(int32_t&) {
    prepare_form();
    int32_t result = DLGMODAL(g_form);
    std::string text = "DLGMODAL returned " + std::to_string(result) + "\n\n" + summary();
    release_form();
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    message_box(text.c_str(), "Dialog demo", 0x40);
}

bool g_modeless_up = false;

// A modeless form stays open while the program goes on; its OK and Cancel
// buttons close it (their default callbacks call DLGEXIT).
void form_closed(DialogRecord& d, const int32_t& id, const int32_t& reason) {
    form_event(d, id, reason);
    if (reason == INDEX_DESTROY) g_modeless_up = false;
}

void show_modeless(int32_t&) {
    if (g_modeless_up) return;
    if (g_form.table) release_form();
    prepare_form();
    dlg_set_callback(g_form, kForm, form_closed);
    g_modeless_up = DLGMODELESS(g_form);
}

int initial_settings() {
    menu_append(1, 4, "&File", cb_none);
    menu_append(1, 4, "E&xit", cb_exit);
    menu_append(2, 4, "&Dialogs", cb_none);
    menu_append(2, 4, "&Modal form...", show_modal);
    menu_append(2, 4, "Mode&less form", show_modeless);
    menu_append(3, 4, "&Help", cb_none);
    menu_append(3, 4, "&About", cb_about);
    return 1;
}

void main_program() {
    about_set_text("Dialog demo\nEvery control kind in one dialog.");
    // Configuring the first window shows it, and with it the menu bar.
    WindowConfig config{};
    window_get_config(config);
    std::printf("dialog demo ready\n");
    std::fflush(stdout);
    for (;;) sleep_ms(100);
}

}  // namespace

RAVENDEL_PROGRAM(initial_settings, main_program)
