// Internal: the File menu's save command.
#pragma once

// Asks for a file name and saves the whole surface of the active window as
// a BMP file.
void save_window_as_bitmap();
