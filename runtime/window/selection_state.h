// A child window's selection: the marking mode it is in, the two corners of
// what is marked, and the marks shown over its surface.
#pragma once

#include <cstdint>
#include <vector>

namespace rv {

// One mark drawn over the window: a band of text cells or a frame around
// surface pixels, between two corners (cells or pixels), in a colour
// 0x00BBGGRR.
struct SelectionMark {
    bool text = false;
    int ax = 0, ay = 0, mx = 0, my = 0;
    int32_t rgb = 0;
    bool operator==(const SelectionMark& o) const {
        return text == o.text && ax == o.ax && ay == o.ay && mx == o.mx && my == o.my && rgb == o.rgb;
    }
};

// Message thread only.
struct SelectionState {
    bool text_marking = false;
    bool graphics_marking = false;
    // Column and row (0-based cells) in text marking, surface pixels in
    // graphics marking; -1 when there is no selection.
    int anchor_x = -1, anchor_y = -1;
    int moving_x = -1, moving_y = -1;
    int drag_state = 0;         // 0 none, 2 a mouse drag runs, 3 a selection has been made
    bool extending = false;     // Shift held: keys move the moving corner only
    bool mark_pending = true;   // no mark drawn; the next key move starts one
    bool started = false;       // the first mouse press of this marking happened
    bool locked = false;        // the marking is being finished
    bool mark_shown = false;    // the mark of the corners is drawn
    bool copy_enabled = false;  // something is selected: Copy is on
    // Marks drawn over the surface, each painted with not-XOR: drawing a
    // mark that is there takes it away.
    std::vector<SelectionMark> marks;
    // The last pointer position of a drag, client pixels, and whether the
    // scrolling at the edges is due again.
    int pointer_x = 0, pointer_y = 0;
    bool autoscroll_due = false;

    bool marking() const { return text_marking || graphics_marking; }
};

}  // namespace rv
