// Unit MENU: the course menu bar and its routines.
#include <cstring>
#include <string>

#include <ravendel/dialog.h>
#include <ravendel/ravendel.h>

#include "app/course_addresses.h"
#include "app/course_settings.h"
#include "app/korva.h"
#include "app/latin1.h"

using korva::operator""_l1;

namespace {

// The flags given to menu_set_flags to gray a whole menu and to enable it again.
constexpr int32_t kGray = 1;
constexpr int32_t kEnable = 4;
// The row kinds given to menu_append.
constexpr int32_t kItem = 4;
constexpr int32_t kSeparator = 8;
constexpr int32_t kWarningStyle = 0x30;  // exclamation icon, one OK button
// Show modes: kShowInPlace for the xdg-open command line, kShowNormal for the shell's open action.
constexpr int32_t kShowInPlace = 5;
constexpr int32_t kShowNormal = 1;

// One menu_append call: the menu number, the row kind, the label and the routine run when the row
// is chosen.
struct MenuRow {
    int32_t menu;
    int32_t flags;
    const char* label;
    MenuCallback callback;
};

// Rows are appended in table order; each menu number starts with a cb_none row carrying its name,
// which is why "&Sair" appears twice. Accented labels pass through _l1 to become single-byte text.
const MenuRow kMenuBar[] = {
    {1, kItem, "&Aulas"_l1.c_str(), cb_none},
    {1, kItem, "&Sumário"_l1.c_str(), INDICE},
    {1, kItem, "Aula 0&1", AULA01},
    {1, kItem, "Aula 0&2", AULA02},
    {1, kItem, "Aula 0&3", AULA03},
    {1, kItem, "Aula 0&4", AULA04},
    {1, kItem, "Aula 0&5", AULA05},
    {1, kItem, "Aula 0&6", AULA06},
    {1, kItem, "Aula 0&7", AULA07},
    {1, kItem, "Aula 0&8", AULA08},
    {1, kItem, "Aula 0&9", AULA09},
    {1, kItem, "Aula 1&0", AULA10},
    {1, kItem, "A&ula 11", AULA11},
    {1, kItem, "Au&la 12", AULA12},
    {2, kItem, "&Complemento", cb_none},
    {2, kItem, "Aula 1&3", AULA13},
    {2, kItem, "Aula 1&4", AULA14},
    {2, kItem, "Aula 1&5", AULA15},
    {3, kItem, "I&mprimir", cb_none},
    {3, kItem, "&Escolher a Aula", IMPRIMIR},
    {4, kItem, "&Informações"_l1.c_str(), cb_none},
    {4, kItem, "&Home Page", HOMEPAGE},
    {4, kSeparator, "", cb_none},
    {4, kItem, "&Enviar Email", EMAIL},
    {4, kSeparator, "", cb_none},
    {4, kItem, "&Sobre", cb_about},
    {4, kItem, "&Advertência"_l1.c_str(), ADVERT},
    {4, kItem, "&Curriculum", CURR},
    {4, kSeparator, "", cb_none},
    {4, kItem, "Links em &Português"_l1.c_str(), LINKS_P},
    {4, kItem, "Links in E&nglish", LINKS_E},
    {4, kSeparator, "", cb_none},
    {4, kItem, "Link \"&Valdoro\"", VALDORO},
    {4, kItem, "Link \"&Quenlid\"", QUENLID},
    {4, kItem, "Link \"&Marbeck\"", MARBECK},
    {4, kItem, "Link \"&Orvessa\"", ORVESSA},
    {4, kItem, "Link \"&Wimbrel\"", WIMBREL},
    {4, kItem, "Link \"&Juvetta\"", JUVETTA},
    {4, kItem, "Link \"&Kelmora\"", KELMORA},
    {4, kItem, "Link \"&Ubrion\"", UBRION},
    {4, kSeparator, "", cb_none},
    {4, kItem, "Como Citar Este &Trabalho", CITE},
    {4, kSeparator, "", cb_none},
    {5, kItem, "&Sair", cb_none},
    {5, kItem, "&Sair", cb_exit},
};

// Converted to single-byte text while compiling, so each accented letter counts as one character
// of length.
constexpr auto& kDisclaimer =
    "    Estas aulas são providas \"como são\".\n"
    " Você pode usá-las, mas sem alterá-las.\n"
    " Se você tem alguma sugestão, mande- \n"
    " me por email que posso implementá-la. \n"
    " \n"
    " Orlando"_l1;

constexpr auto& kAttention = "Atenção"_l1;

// A lesson request: menus 1 to 3 grayed, the request left in SELETOR, and
// DO_WHILE, which enables them again.
void request(int32_t& checked, int32_t code) {
    checked = -1;
    menu_set_flags(1, 0, kGray);
    menu_set_flags(2, 0, kGray);
    menu_set_flags(3, 0, kGray);
    SELETOR = code;
    DO_WHILE();
}

// A page opened by the desktop's address handler, with "&Informações" grayed
// meanwhile.
void open_page(int32_t& checked, const std::string& address) {
    checked = -1;
    menu_set_flags(4, 0, kGray);
    // The address is appended without quoting; korva.ini addresses reach here without blanks or
    // tabs, as fault rejects them.
    std::string command_line = std::string("xdg-open ") + address;
    command_line_start(command_line.c_str(), kShowInPlace);
    // Menu 4 is enabled again as soon as command_line_start returns.
    menu_set_flags(4, 0, kEnable);
}

// A literature search, handed to the shell's "open" action.
void search(int32_t& checked, const char* address) {
    // Unlike open_page, the address goes to shell_open and comes from the compiled-in constants,
    // never from korva.ini.
    checked = -1;
    menu_set_flags(4, 0, kGray);
    intptr_t owner = window_get_handle(kFrameUnit);
    shell_open(owner, "open", address, nullptr, nullptr, kShowNormal);
    menu_set_flags(4, 0, kEnable);
}

}  // namespace

int INITIALSETTINGS() {
    // Settings are read before the menus exist, so every menu routine sees the korva.ini
    // addresses.
    korva::load_course_settings();
    for (const MenuRow& row : kMenuBar) menu_append(row.menu, row.flags, row.label, row.callback);
    return -1;
}

// -1 asks DO_WHILE for the summary, 1 to 15 for that lesson and -2 (IMPRIMIR) for the print
// chooser.
void INDICE(int32_t& checked) { request(checked, -1); }
void AULA01(int32_t& checked) { request(checked, 1); }
void AULA02(int32_t& checked) { request(checked, 2); }
void AULA03(int32_t& checked) { request(checked, 3); }
void AULA04(int32_t& checked) { request(checked, 4); }
void AULA05(int32_t& checked) { request(checked, 5); }
void AULA06(int32_t& checked) { request(checked, 6); }
void AULA07(int32_t& checked) { request(checked, 7); }
void AULA08(int32_t& checked) { request(checked, 8); }
void AULA09(int32_t& checked) { request(checked, 9); }
void AULA10(int32_t& checked) { request(checked, 10); }
void AULA11(int32_t& checked) { request(checked, 11); }
void AULA12(int32_t& checked) { request(checked, 12); }
void AULA13(int32_t& checked) { request(checked, 13); }
void AULA14(int32_t& checked) { request(checked, 14); }
void AULA15(int32_t& checked) { request(checked, 15); }
void IMPRIMIR(int32_t& checked) { request(checked, -2); }

void HOMEPAGE(int32_t& checked) { open_page(checked, korva::course_addresses().home); }
// The stored address is bare, so the "mailto:" prefix is added here.
void EMAIL(int32_t& checked) { open_page(checked, "mailto:" + korva::course_addresses().email); }
void CURR(int32_t& checked) { open_page(checked, korva::course_addresses().curriculum); }
void VALDORO(int32_t& checked) { open_page(checked, korva::course_addresses().valdoro); }
void QUENLID(int32_t& checked) { open_page(checked, korva::course_addresses().quenlid); }
void MARBECK(int32_t& checked) { open_page(checked, korva::course_addresses().marbeck); }
void ORVESSA(int32_t& checked) { open_page(checked, korva::course_addresses().orvessa); }
void WIMBREL(int32_t& checked) { open_page(checked, korva::course_addresses().wimbrel); }
void JUVETTA(int32_t& checked) { open_page(checked, korva::course_addresses().juvetta); }
void KELMORA(int32_t& checked) { open_page(checked, korva::course_addresses().kelmora); }
void UBRION(int32_t& checked) { open_page(checked, korva::course_addresses().ubrion); }

void LINKS_P(int32_t& checked) { search(checked, korva::kSearchPortuguese); }
void LINKS_E(int32_t& checked) { search(checked, korva::kSearchEnglish); }

void ADVERT(int32_t& checked) {
    checked = -1;
    // Menu 4 stays gray while the modal message box is up.
    menu_set_flags(4, 0, kGray);
    message_box(kDisclaimer.c_str(), kAttention.c_str(), kWarningStyle);
    menu_set_flags(4, 0, kEnable);
}

namespace {

// Resource ids of the citation dialog and its two text boxes, and the fixed width of each box in
// bytes.
constexpr int32_t kCitationDialog = 183;
constexpr int32_t kSentenceBox = 1007;
constexpr int32_t kReferenceBox = 1008;
constexpr int32_t kFieldLength = 1000;

constexpr auto& kSentence = "... e a discretização foi realizada com base em Tamarin (2009)."_l1;
// The reference: the course, then its home page between these two.
constexpr auto& kReferenceStart =
    "TAMARIN, O. V. Métodos numéricos aplicados à engenharia das estruturas (2008-2009), Curso 1, "
    "Apresentações em Powerpoint, online, disponível em: <"_l1;
constexpr auto& kReferenceEnd = ">, data de acesso: dia/mês/ano."_l1;
// The sentence always fits its field; the reference gets no such check, because its home part may
// reach kLongestAddress bytes, and Field cuts it at 1000.
static_assert(kSentence.length <= kFieldLength);

// One dialog record, set up by dlg_init and released by dlg_uninit on each call of CITE.
DialogRecord g_citation{};

// A text held in a blank-padded field, as the dialog receives it: without
// its leading and trailing blanks.
struct Field {
    // Not NUL-terminated: set_into passes the length along with the pointer.
    char text[kFieldLength];
    // A longer text is cut at the field's end, as a fixed field holds it.
    explicit Field(const std::string& value) {
        // Blanks first, then the value copied over the start; an empty value leaves the field all
        // blanks.
        std::memset(text, ' ', sizeof text);
        std::memcpy(text, value.data(), value.size() < sizeof text ? value.size() : sizeof text);
    }
    void set_into(DialogRecord& dlg, int32_t id) const {
        // Trims the padding from both ends, taking the value's own leading or trailing blanks with
        // it; an all-blank field sends length 0.
        int32_t first = 0, end = kFieldLength;
        while (first < end && text[first] == ' ') ++first;
        while (end > first && text[end - 1] == ' ') --end;
        dlg_set_text(dlg, id, text + first, end - first);
    }
};

}  // namespace

void CITE(int32_t& checked) {
    checked = -1;
    // Both texts are built on each call, so the reference carries the home page in use at that
    // moment, from korva.ini when the file set one.
    const Field sentence(std::string(kSentence.c_str(), kSentence.length));
    const Field reference(std::string(kReferenceStart.c_str(), kReferenceStart.length) +
                          korva::course_addresses().home + std::string(kReferenceEnd.c_str(), kReferenceEnd.length));
    // All five menus stay gray while the modal dialog is open and are enabled once its record is
    // released.
    for (int32_t m = 1; m <= 5; ++m) menu_set_flags(m, 0, kGray);
    dlg_init(kCitationDialog, g_citation);
    sentence.set_into(g_citation, kSentenceBox);
    reference.set_into(g_citation, kReferenceBox);
    DLGMODAL(g_citation);
    dlg_uninit(g_citation);
    for (int32_t m = 1; m <= 5; ++m) menu_set_flags(m, 0, kEnable);
}
