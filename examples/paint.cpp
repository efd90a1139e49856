// Drawing with the mouse: strokes follow the left button through callbacks
// for left down, move and left up; a right click clears the surface. The
// main program waits for left double clicks with mouse_wait and changes the
// pen colour each time.
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <ravendel/ravendel.h>

namespace {

constexpr int16_t kWidth = 480, kHeight = 320;
constexpr int32_t kBackground = 0xFFFFFF;
// Pen colours, 0x00BBGGRR: black, red, green, blue.
constexpr int32_t kPens[] = {0x000000, 0x0000FF, 0x00A000, 0xFF0000};

std::atomic<int> g_pen{0};
// The stroke in progress (message thread only).
bool g_drawing = false;
int g_last_x = 0, g_last_y = 0;

// A 3 x 3 dot of the pen colour.
void dot(int x, int y) {
    gfx_rectangle(3, static_cast<int16_t>(x - 1), static_cast<int16_t>(y - 1), static_cast<int16_t>(x + 1),
                  static_cast<int16_t>(y + 1));
}

// A line of dots from (x0, y0) to (x1, y1).
void line(int x0, int y0, int x1, int y1) {
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        dot(x0, y0);
        if (x0 == x1 && y0 == y1) break;
        int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

// Shows the pen colour in the top-left corner.
void draw_swatch() {
    gfx_set_color_rgb(kPens[g_pen]);
    gfx_rectangle(3, 4, 4, 19, 19);
}

// Callbacks run on the message thread with the window current, so they draw
// into it directly.
void on_left(int32_t& unit, int32_t& event, int32_t& keys, int32_t& x, int32_t& y) {
    (void)unit, (void)keys;
    gfx_set_color_rgb(kPens[g_pen]);
    if (event == kMouseLeftDown) {
        g_drawing = true;
        dot(x, y);
    } else if (event == kMouseMove && g_drawing && (keys & kMouseKeyLeft)) {
        line(g_last_x, g_last_y, x, y);
    } else if (event == kMouseLeftUp && g_drawing) {
        line(g_last_x, g_last_y, x, y);
        g_drawing = false;
        std::printf("stroke ends at %d,%d\n", x, y);
        std::fflush(stdout);
    }
    g_last_x = x;
    g_last_y = y;
}

void on_right(int32_t&, int32_t&, int32_t&, int32_t&, int32_t&) {
    g_drawing = false;
    clear_screen(0);
    draw_swatch();
    std::printf("cleared\n");
    std::fflush(stdout);
}

void clear_command(int32_t&) {
    int32_t unit = 0, event = kMouseRightUp, keys = 0, x = 0, y = 0;
    on_right(unit, event, keys, x, y);
}

int initial_settings() {
    menu_append(1, 4, "&File", cb_none);
    menu_append(1, 4, "E&xit", cb_exit);
    menu_append(2, 4, "&Paint", cb_none);
    menu_append(2, 4, "&Clear", clear_command);
    menu_append(3, 4, "&Help", cb_none);
    menu_append(3, 4, "&About", cb_about);
    return 1;
}

void main_program() {
    about_set_text("Paint example\nDraw with the left button, clear with a right click,\n"
                   "double-click to change the pen colour.");
    WindowConfig config{};
    config.surface_width = kWidth;
    config.surface_height = kHeight;
    config.text_columns = config.text_rows = config.colour_count = -1;
    config.font_cell = -1;
    std::snprintf(config.title, sizeof config.title, "Paint");
    if (window_set_config(config) == 0) window_set_config(config);
    SizeRecord fit{4, 0, 0, kHeight / 16, kWidth / 8};
    window_set_size(0, fit);
    gfx_set_bk_color_rgb(kBackground);
    clear_screen(0);
    draw_swatch();

    const int32_t unit = 0;
    mouse_register(unit, kMouseLeftDown | kMouseMove | kMouseLeftUp, on_left);
    mouse_register(unit, kMouseRightUp, on_right);
    std::printf("ready\n");
    std::fflush(stdout);

    // The program thread waits for double clicks while the callbacks draw.
    for (;;) {
        int32_t keys = 0, x = 0, y = 0;
        int event = mouse_wait(kMouseLeftDoubleClick, keys, x, y);
        if (event != kMouseLeftDoubleClick) break;
        g_pen = (g_pen + 1) % static_cast<int>(std::size(kPens));
        draw_swatch();
        std::printf("pen %d after a double click at %d,%d\n", g_pen.load(), x, y);
        std::fflush(stdout);
    }
    for (;;) sleep_ms(100);
}

}  // namespace

RAVENDEL_PROGRAM(initial_settings, main_program)
