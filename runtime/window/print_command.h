// The File menu's print command: the active window's whole surface on one
// page of a printer or a PDF file, with a progress dialog that can cancel.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/platform/dialog_window.h"

namespace rv {

// Prints the active child window (message thread).
void print_window();

// The size of the picture on the page, from its top-left corner: the
// surface's proportions (on a device whose dots may not be square) at the
// page width, or at the page height when that would run off the page;
// truncated. 0 x 0 when there is nothing to print or no page.
struct PrintTarget {
    int width = 0, height = 0;
};
PrintTarget print_target(int image_w, int image_h, int page_w, int page_h, int dpi_x, int dpi_y);

// The text of print message `index` ("Print: Internal Error" for any
// other index).
const char* print_message(int index);

// The progress dialog while a page is being sent, else null (for tests).
plat::DialogHandle print_progress_dialog();

}  // namespace rv
