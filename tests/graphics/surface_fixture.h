// A drawing surface that the operations find as the current window, with
// pixel-level helpers.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "runtime/graphics/graphics.h"

struct DrawnRect {
    int x, y, w, h;
    bool operator==(const DrawnRect&) const = default;
};

class SurfaceTest : public ::testing::Test {
protected:
    static inline std::atomic<DrawState*> current{nullptr};

    DrawState state;
    std::vector<DrawnRect> drawn;
    int repaints = 0;

    void SetUp() override {
        current = &state;
        gfx_set_window_resolver([] { return current.load(); });
        state.on_drawn = [](void* ctx, int x, int y, int w, int h) {
            static_cast<SurfaceTest*>(ctx)->drawn.push_back({x, y, w, h});
        };
        state.on_drawn_ctx = this;
        state.on_repaint = [](void* ctx) { ++static_cast<SurfaceTest*>(ctx)->repaints; };
        state.on_repaint_ctx = this;
        init(640, 480, 256);
    }

    void TearDown() override {
        gfx_set_window_resolver(nullptr);
        gfx_set_nearest_colour_query(nullptr);
        gfx_set_config_applier(nullptr);
        gfx_set_pending_line_ender(nullptr);
        gfx_set_display_info(DisplayInfo{});
        current = nullptr;
    }

    // `bits`: the display's depth, which the surface keeps for its records.
    int init(int w, int h, int colours, int bits = 32) {
        int rows = surface_init(state, w, h, colours, 8, 16, bits);
        drawn.clear();
        repaints = 0;
        return rows;
    }

    // Pixel at physical (x, y) as 0x00BBGGRR.
    int32_t at(int x, int y) const {
        uint32_t p = state.pixels[y * state.stride + x];
        return static_cast<int32_t>((p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF));
    }

    // Fills the whole surface with one colour directly, bypassing the operations.
    void paint_all(int32_t rgb) {
        uint32_t p = 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
        for (int y = 0; y < state.surface_height; ++y)
            for (int x = 0; x < state.surface_width; ++x) state.pixels[y * state.stride + x] = p;
    }

    // Number of pixels of colour `rgb`, and whether all of them lie in the
    // inclusive rectangle (x1, y1)-(x2, y2) which they fill completely.
    long count(int32_t rgb) const {
        long n = 0;
        for (int y = 0; y < state.surface_height; ++y)
            for (int x = 0; x < state.surface_width; ++x) n += at(x, y) == rgb;
        return n;
    }
    bool exactly_filled(int32_t rgb, int x1, int y1, int x2, int y2) const {
        for (int y = 0; y < state.surface_height; ++y)
            for (int x = 0; x < state.surface_width; ++x) {
                bool inside = x >= x1 && x <= x2 && y >= y1 && y <= y2;
                if ((at(x, y) == rgb) != inside) return false;
            }
        return true;
    }
};

inline std::pair<int, int> unpack(int32_t packed) {
    return {static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>(packed >> 16 & 0xFFFF)};
}
