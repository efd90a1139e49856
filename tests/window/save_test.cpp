// The File menu's save command writes the active window's surface as a BMP
// file that reads back pixel for pixel.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include <ravendel/images.h>

#include "runtime/graphics/draw_state.h"
#include "runtime/graphics/images/bmp.h"
#include "runtime/window/commands.h"
#include "runtime/window/surface_link.h"
#include "runtime/window/window_state.h"
#include "tests/graphics/bmp_fixture.h"
#include "tests/window/runtime_fixture.h"

using namespace rvtest;
namespace fs = std::filesystem;

namespace {

class SaveCommand : public ::testing::Test {
protected:
    static constexpr int32_t kUnit = 41;
    // The process id in the name keeps separate test processes from writing the same temporary
    // file.
    fs::path file = fs::temp_directory_path() / ("rv_save_" + std::to_string(getpid()) + ".bmp");
    int number = -1;

    void SetUp() override {
        // Removes any file left by an earlier run, so CancelledDialogWritesNothing cannot pass or
        // fail because of it.
        fs::remove(file);
        number = unit_open_window(kUnit, "Saved");
        ASSERT_GE(number, 0);
        WindowConfig c;
        std::memset(&c, 0, sizeof c);
        c.surface_width = 120;
        c.surface_height = 90;
        c.text_columns = c.text_rows = c.colour_count = -1;
        c.font_cell = -1;
        ASSERT_EQ(window_set_config(c), 1);
        // Twelve overlapping filled rectangles step down the 120 by 90 surface with distinct
        // colours, from 0x0F for i = 0 to 0xB1621F for i = 11, whose rectangle spans (99,66) to
        // (119,77).
        for (int i = 0; i < 12; ++i) {
            gfx_set_color_rgb(0x102030 * i + 0x0F);
            gfx_rectangle(3, static_cast<int16_t>(i * 9), static_cast<int16_t>(i * 6), static_cast<int16_t>(i * 9 + 20),
                          static_cast<int16_t>(i * 6 + 11));
        }
        gfx_set_viewport_origin(5, 7);  // the command saves the whole surface whatever the origin
        // The command acts on the active child window, so this window must be made active before
        // it runs.
        on_ui([&] { rv::plat::child_activate(rv::window_by_number(number)->handle); });
        settle();
    }
    void TearDown() override {
        // Clears the responder so no later test reaches this fixture's lambda and its references
        // to a finished test.
        rv::plat::set_save_dialog_responder(nullptr);
        unit_close(kUnit, 0);
        rv::choose_window(1024);
        fs::remove(file);
    }
};

TEST_F(SaveCommand, WritesTheWholeSurfaceAfterAskingForAName) {
    rv::plat::SaveDialogRequest asked;
    DrawState* ds = rv::surface_state(rv::window_by_number(number)->surface);
    bool drawing_could_start = true;
    // The responder runs while the command is in progress; a separate thread tries the surface's
    // drawing lock, and finding it taken shows the lock is held across the dialog.
    rv::plat::set_save_dialog_responder([&](const rv::plat::SaveDialogRequest& r) {
        asked = r;
        // The program's drawing waits while the dialog is up.
        std::thread other([&] {
            drawing_could_start = ds->lock.try_lock();
            if (drawing_could_start) ds->lock.unlock();
        });
        other.join();
        return file.string();
    });
    // Menu commands run on the message thread, so the command is run there and this waits for it
    // to finish.
    on_ui([] { rv::run_predefined_command(1020); });
    EXPECT_FALSE(drawing_could_start);
    ASSERT_EQ(asked.default_extension, "bmp");
    ASSERT_EQ(asked.filters.size(), 2u);
    EXPECT_EQ(asked.filters[0].first, "Bitmap Files(*.bmp)");
    EXPECT_EQ(asked.filters[0].second, "*.bmp");
    EXPECT_EQ(asked.filters[1].first, "All Files(*.*)");
    EXPECT_EQ(asked.filters[1].second, "*.*");

    const auto bytes = bmp_fixture::read(file.string());
    rv::bmp::MemorySource source(bytes.data(), bytes.size());
    rv::bmp::Record record;
    ASSERT_EQ(rv::bmp::read(source, 4096, 4096, record), 0);
    ASSERT_EQ(record.layout.width, 120);
    ASSERT_EQ(record.layout.height, 90);
    std::vector<uint32_t> row(120);
    for (int y = 0; y < 90; ++y) {
        rv::bmp::decode_row(record.bytes.get(), record.layout, y, row.data());
        // Decoded pixels carry full alpha, so each surface pixel is compared with its top byte
        // set, reading rows by stride from (0,0) regardless of the viewport origin.
        for (int x = 0; x < 120; ++x) ASSERT_EQ(row[x], ds->pixels[y * ds->stride + x] | 0xFF000000u) << x << "," << y;
    }
}

TEST_F(SaveCommand, CancelledDialogWritesNothing) {
    // An empty name is how the responder reports a cancelled dialog.
    rv::plat::set_save_dialog_responder([](const rv::plat::SaveDialogRequest&) { return std::string(); });
    on_ui([] { rv::run_predefined_command(1020); });
    EXPECT_FALSE(fs::exists(file));
}

}  // namespace
