// Unit Do_While: carries out the request a lesson routine left in SELETOR.
#include <cstdio>
#include <string>

#include <ravendel/dialog.h>
#include <ravendel/ravendel.h>

#include "app/course_files.h"
#include "app/korva.h"
#include "app/latin1.h"

using korva::operator""_l1;

namespace {

constexpr int32_t kShownText = 0xD0D0D0;
constexpr int32_t kBackground = 0x909090;
constexpr int16_t kFilled = 3;
constexpr int32_t kShowNormal = 1;
constexpr int32_t kOpened = 42;

struct Box {
    int16_t x1, y1, x2, y2;
};

// One request's feedback: what is shown where, and for how long.
struct Feedback {
    const char* found;
    int32_t found_length;
    int16_t found_x, found_y;
    Box found_box;
    int32_t show, gap, last_show, last_pause;
};

constexpr auto& kSummaryFound = "Sumário encontrado!"_l1;
constexpr auto& kLessonFound = "Aula encontrada!"_l1;
constexpr auto& kSummaryMissing = "Atenção: O sumário não foi encontrado no diretório deste curso!"_l1;
constexpr auto& kLessonMissing = "Atenção: Esta aula não foi encontrada no diretório deste curso!"_l1;
// The file is there, but the desktop has no program that opens it.
constexpr auto& kSummaryNoProgram =
    "Atenção: O sumário está no diretório deste curso, mas este computador não tem um programa que abra apresentações!"_l1;
constexpr auto& kLessonNoProgram =
    "Atenção: Esta aula está no diretório deste curso, mas este computador não tem um programa que abra apresentações!"_l1;
constexpr auto& kAttention = "Atenção"_l1;
constexpr auto& kSummaryShow = "Sumário.pps"_l1;
static_assert(kSummaryFound.length == 19 && kLessonFound.length == 16);

const Feedback kSummaryFeedback{kSummaryFound.c_str(), 19, 220, 300, {210, 295, 690, 340}, 500, 500, 2500, 1000};
const Feedback kLessonFeedback{kLessonFound.c_str(), 16, 250, 300, {240, 295, 490, 340}, 1500, 500, 5000, 2000};

// The print chooser: its radio buttons, the files they open and the shorter
// feedback after an editable presentation was handed to the desktop.
constexpr int32_t kChooserDialog = 102;
constexpr int32_t kOkButton = 1;
constexpr int32_t kSummaryChoice = 1015;
constexpr int32_t kFirstLessonChoice = 1000;  // lesson n is 1000 + n - 1
constexpr int32_t kShowInPlace = 5;
constexpr auto& kSummaryEditable = "Sumário.ppt"_l1;
constexpr auto& kPrintSummaryFound = "   Encontrado!"_l1;
static_assert(kPrintSummaryFound.length == 14);
const Feedback kPrintSummaryFeedback{
    kPrintSummaryFound.c_str(), 14, 250, 300, {240, 295, 490, 340}, 500, 500, 2500, 1000};
const Feedback kPrintLessonFeedback{kLessonFound.c_str(), 16, 250, 300, {240, 295, 490, 340}, 500, 500, 2500, 1000};
DialogRecord g_chooser{};

constexpr auto& kWait = "Espere...";
constexpr int16_t kWaitX = 305, kWaitY = 300;
constexpr Box kWaitBox{270, 295, 450, 340};
constexpr int kWaitCycles = 6;

void show_text(const char* text, int32_t length, int16_t x, int16_t y, int32_t ms) {
    gfx_set_color_rgb(kShownText);
    gfx_move_to(x, y);
    text_out(text, length);
    korva::sleep_for(ms);
}

void erase(const Box& box, int32_t ms) {
    gfx_set_color_rgb(kBackground);
    gfx_rectangle(kFilled, box.x1, box.y1, box.x2, box.y2);
    korva::sleep_for(ms);
}

void feedback(const Feedback& f) {
    show_text(f.found, f.found_length, f.found_x, f.found_y, f.show);
    erase(f.found_box, f.gap);
    for (int cycle = 1; cycle <= kWaitCycles; ++cycle) {
        const bool last = cycle == kWaitCycles;
        show_text(kWait, 9, kWaitX, kWaitY, last ? f.last_show : f.show);
        erase(kWaitBox, last ? f.last_pause : f.gap);
    }
}

// The warning after an open that failed: the file is missing, or no
// program is there for it.
void warn(bool summary, int32_t result) {
    const char* text;
    if (result == kShellOpenNoApp)
        text = summary ? kSummaryNoProgram.c_str() : kLessonNoProgram.c_str();
    else
        text = summary ? kSummaryMissing.c_str() : kLessonMissing.c_str();
    message_box(text, kAttention.c_str(), 0x30);
}

// Asks the desktop to open a file of the course folder, under the name it
// has there.
int32_t open_course_file(const char* file, int32_t show) {
    const std::string on_disk = korva::course_file(file);
    intptr_t owner = window_get_handle(kFrameUnit);
    return shell_open(owner, "open", on_disk.c_str(), nullptr, nullptr, show);
}

void enable_lesson_menus() {
    menu_set_flags(1, 0, 4);
    menu_set_flags(2, 0, 4);
    menu_set_flags(3, 0, 4);
}

// The summary (-1) or lesson n (1 to 15).
void open_presentation(int32_t code) {
    char lesson_file[24];  // room for any int, so the name is never cut
    const char* file = kSummaryShow.c_str();
    if (code > 0) {
        std::snprintf(lesson_file, sizeof lesson_file, "Aula_%02d.pps", static_cast<int>(code));
        file = lesson_file;
    }
    int32_t r = open_course_file(file, kShowNormal);
    SELETOR = 0;
    if (r != kOpened)
        warn(code < 0, r);
    else
        feedback(code > 0 ? kLessonFeedback : kSummaryFeedback);
}

// The print chooser: the user picks the summary or a lesson, and its
// editable presentation opens in the desktop's presentation program.
void choose_and_print() {
    dlg_init(kChooserDialog, g_chooser);
    const int32_t button = DLGMODAL(g_chooser);
    int32_t chosen[16] = {};  // the summary, then lessons 1 to 15
    dlg_get_logical(g_chooser, kSummaryChoice, chosen[0]);
    for (int32_t n = 1; n <= 15; ++n) dlg_get_logical(g_chooser, kFirstLessonChoice + n - 1, chosen[n]);
    dlg_uninit(g_chooser);
    if (button != kOkButton) {
        SELETOR = 0;
        return;
    }
    const bool summary = chosen[0] & 1;
    int32_t r = 0;
    for (int32_t n = 0; n <= 15; ++n) {
        if (!(chosen[n] & 1)) continue;
        char lesson_file[24];  // room for any int, so the name is never cut
        const char* file = kSummaryEditable.c_str();
        if (n > 0) {
            std::snprintf(lesson_file, sizeof lesson_file, "Aula_%02d.ppt", static_cast<int>(n));
            file = lesson_file;
        }
        r = open_course_file(file, kShowInPlace);
    }
    SELETOR = 0;
    if (r != kOpened)
        warn(summary, r);
    else
        feedback(summary ? kPrintSummaryFeedback : kPrintLessonFeedback);
}

}  // namespace

void DO_WHILE() {
    if (SELETOR == -2) {
        choose_and_print();
        enable_lesson_menus();
        return;
    }
    if (SELETOR == -1 || (SELETOR >= 1 && SELETOR <= 15)) {
        open_presentation(SELETOR);
        enable_lesson_menus();
    }
}
