// Resources, template decoding and the control table built by dlg_init;
// access to the table of a closed dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <ravendel/dialog.h>

#include "runtime/dialog/dlg_internal.h"
#include "runtime/dialog/resources.h"
#include "runtime/dialog/template.h"

using namespace rv::dlg;

namespace {

// A dialog record that is emptied at the end of the test.
struct Dlg {
    // Filled by dlg_init; the destructor passes it to dlg_uninit only when init succeeded.
    DialogRecord d{};
    bool ok = false;
    // dlg_init returns nonzero on success; ok records it so that a failed init is never
    // uninitialised.
    explicit Dlg(int32_t id) { ok = dlg_init(id, d) != 0; }
    ~Dlg() {
        if (ok) dlg_uninit(d);
    }
    // Rows are numbered from 1, as in the tests' comments: row(k) is table[k - 1], and the
    // dialog's own entry is row table_size.
    ControlEntry& row(int k) { return d.table[k - 1]; }
};

// Reads a row's text buffer through tb_text, for rows known to hold text.
std::string text_of(const ControlEntry& e) { return tb_text(e.text); }

// Little-endian writer for hand-made templates and resource images.
struct Bytes {
    std::vector<uint8_t> b;
    // Low byte first: 0x1234 is written as 0x34, 0x12.
    Bytes& u16(uint16_t v) {
        b.push_back(v & 0xFF);
        b.push_back(v >> 8);
        return *this;
    }
    // Two 16-bit halves, the low half first, giving the four bytes in little-endian order.
    Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    // Each character is widened to 16 bits and a zero word ends the string, so "Hi" takes 6 bytes.
    Bytes& str(const char* s) {
        // The cast keeps a byte above 0x7F from sign-extending into the high byte.
        for (; *s; ++s) u16(static_cast<unsigned char>(*s));
        return u16(0);
    }
    // The 0xFFFF marker followed by the value: the form a template uses for a number in place of a
    // name.
    Bytes& ord(uint16_t v) { return u16(0xFFFF).u16(v); }
    // Pads to a 4-byte boundary; the templates and images built here place each item and entry on
    // one.
    Bytes& align() {
        while (b.size() % 4) b.push_back(0);
        return *this;
    }
    size_t size() const { return b.size(); }
};

// A compiled resource image holding `data` as (type, id, language).
std::vector<uint8_t> res_image(int type, int id, uint16_t lang, const std::vector<uint8_t>& data) {
    Bytes r;
    // The empty first entry that compilers write.
    r.u32(0).u32(32).ord(0).ord(0).u32(0).u16(0).u16(0).u32(0).u32(0);
    // Data size, then header size 32: two u32s, two 4-byte ordinals and 16 more bytes add up to
    // exactly 32, so this entry's data starts at byte 64 of the image.
    r.u32(static_cast<uint32_t>(data.size())).u32(32).ord(static_cast<uint16_t>(type)).ord(static_cast<uint16_t>(id));
    // The language sits in the second 16-bit word; it is what a lookup compares against the
    // requested language.
    r.u32(0).u16(0x1030).u16(lang).u32(0).u32(0);
    r.b.insert(r.b.end(), data.begin(), data.end());
    // Pads the data so that an entry appended after it starts aligned.
    r.align();
    return r.b;
}

}  // namespace

// ---------------------------------------------------------------------------
// Resources

TEST(Resources, EmbeddedTemplatesAreFoundByTypeIdAndLanguage) {
    rv::res::Entry e;
    // Module 0 searches the program's own embedded resources; the requested language is available
    // here, so it is returned.
    ASSERT_TRUE(rv::res::find(0, rv::res::kTypeDialog, 102, 0x0416, &e));
    EXPECT_EQ(e.language, 0x0416);
    EXPECT_GT(e.size, 100u);
    // Another language falls back to the one there is.
    ASSERT_TRUE(rv::res::find(0, rv::res::kTypeDialog, 183, 0x0409, &e));
    EXPECT_EQ(e.language, 0x0416);
    // Unknown ids and types are reported as not found, not as an error.
    EXPECT_FALSE(rv::res::find(0, rv::res::kTypeDialog, 999, 0, &e));
    EXPECT_FALSE(rv::res::find(0, 6, 102, 0, &e));
    // Resources of another module are not the program's.
    EXPECT_FALSE(rv::res::find(12345, rv::res::kTypeDialog, 102, 0, &e));
    // Initialisation data of dialog 320, which Template.DialogInitialisationRecords decodes.
    ASSERT_TRUE(rv::res::find(0, rv::res::kTypeDialogInit, 320, 0, &e));
}

TEST(Resources, ExactLanguageWinsOverTheFirstEntry) {
    std::vector<uint8_t> a = res_image(10, 7, 0x0409, {1, 2, 3, 4});
    std::vector<uint8_t> b = res_image(10, 7, 0x0416, {5, 6, 7, 8});
    // b's first 32 bytes are its empty entry, so after the insert the image holds one empty entry
    // and then the 0x0409 and 0x0416 entries.
    a.insert(a.end(), b.begin() + 32, b.end());  // both entries in one image
    rv::res::Entry e;
    // Both entries match type and id; the exact language selects the second one even though the
    // first comes earlier.
    ASSERT_TRUE(rv::res::find_in_image(a.data(), a.size(), 10, 7, 0x0416, &e));
    EXPECT_EQ(e.data[0], 5);
    // No entry has 0x0C0C, so the lookup falls back to the first matching entry.
    ASSERT_TRUE(rv::res::find_in_image(a.data(), a.size(), 10, 7, 0x0C0C, &e));
    EXPECT_EQ(e.data[0], 1);
}

TEST(Resources, MalformedImagesStopTheWalk) {
    std::vector<uint8_t> good = res_image(5, 1, 0, {1, 2, 3, 4, 5, 6, 7, 8});
    int entries = 0;
    // The walk visits the empty first entry too, hence 2; the callback returns true to keep
    // walking.
    EXPECT_TRUE(rv::res::walk(good.data(), good.size(), [&](const rv::res::Entry&) { return ++entries, true; }));
    EXPECT_EQ(entries, 2);
    // Each case spoils one field of the second entry, whose header starts at byte 32: its data
    // size at 32, its header size at 36, and its id at 44.
    struct Case {
        const char* what;
        size_t offset;  // the 32-bit field to spoil
        uint32_t value;
    } cases[] = {
        {"data size beyond the image", 32, 0x7FFFFFF0},
        {"header smaller than its fields", 36, 8},
        {"header beyond the image", 36, 0x10000},
        {"name string without its end", 44, 0x00410041},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        std::memcpy(bad.data() + c.offset, &c.value, 4);
        EXPECT_FALSE(rv::res::walk(bad.data(), bad.size(), [](const rv::res::Entry&) { return true; })) << c.what;
    }
    // Every prefix of the image is tried; a find may still succeed on a cut image, but it must
    // never return 8 bytes of data that reach past the cut.
    for (size_t n = 1; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        rv::res::Entry e;
        EXPECT_FALSE(rv::res::find_in_image(cut.data(), cut.size(), 5, 1, 0, &e) && e.size == 8 &&
                     e.data + e.size > cut.data() + cut.size())
            << n;
    }
}

// An image registered while the program runs is searched only while its registration lives.
TEST(Resources, ImagesRegisteredAtRunTimeAreFound) {
    std::vector<uint8_t> img = res_image(5, 4242, 0, {9, 9, 9, 9});
    rv::res::Entry e;
    EXPECT_FALSE(rv::res::find(0, 5, 4242, 0, &e));
    {
        // The registration lasts until the end of this block; module_of maps an address inside the
        // image to the module value under which it is found.
        rv::res::ImageRegistration reg(img.data(), img.size());
        ASSERT_TRUE(rv::res::find(rv::res::module_of(img.data()), 5, 4242, 0, &e));
        EXPECT_EQ(e.size, 4u);
    }
    // With the registration destroyed, the same module no longer yields the entry.
    EXPECT_FALSE(rv::res::find(rv::res::module_of(img.data()), 5, 4242, 0, &e));
}

// ---------------------------------------------------------------------------
// Template decoding

TEST(Template, ExtendedTemplateOfThePrintChooser) {
    rv::res::Entry e;
    ASSERT_TRUE(rv::res::find(0, rv::res::kTypeDialog, 102, 0, &e));
    rv::plat::DlgSpec s;
    // decode_template fills a DlgSpec from the raw template bytes.
    ASSERT_TRUE(decode_template(e.data, e.size, s));
    EXPECT_TRUE(s.extended);
    EXPECT_EQ(s.style, 0x80C808C0u);
    EXPECT_EQ(s.title, "KORVA I");
    EXPECT_TRUE(s.has_font);
    EXPECT_EQ(s.point_size, 8);
    EXPECT_EQ(s.face, "MS Sans Serif");
    EXPECT_EQ(s.w, 163);
    EXPECT_EQ(s.h, 222);
    // Nineteen items, the same count that Table.PrintChooserMakesOneRadioGroupOfSixteen expects as
    // control_count.
    ASSERT_EQ(s.items.size(), 19u);
    EXPECT_EQ(s.items[0].title, "Sum\xE1rio");
    EXPECT_EQ(s.items[0].id, 1015);
    EXPECT_EQ(s.items[0].class_ordinal, -1);
    EXPECT_EQ(s.items[0].class_name, "BUTTON");
    // The extended form's ids are signed 32-bit values, so this item reads -1, unlike the unsigned
    // 16-bit ids of the standard form.
    EXPECT_EQ(s.items[18].id, -1);
    EXPECT_EQ(s.items[18].title, "Imprimir a Aula:");
    EXPECT_EQ(s.items[18].style, 0x50000007u);
    // Cut anywhere before the last count word, the template is refused.
    for (size_t n = 0; n + 2 < e.size; ++n) {
        // Each prefix from 0 up to size - 3 bytes is tried.
        std::vector<uint8_t> cut(e.data, e.data + n);
        rv::plat::DlgSpec t;
        EXPECT_FALSE(decode_template(cut.data(), cut.size(), t)) << n;
    }
}

TEST(Template, StandardFormWithOrdinalsAndCreationData) {
    Bytes t;
    // Standard header: style, extended style, item count 3, then x 1, y 2, width 100, height 50.
    t.u32(0x80C80040).u32(0).u16(3).u16(1).u16(2).u16(100).u16(50);
    // Menu and class are empty, followed by the title, the point size 9 and the face name.
    t.u16(0).u16(0).str("Std").u16(9).str("Arial");
    // Item 1: static by ordinal, title "Hi", no creation data.
    t.align().u32(0x50000000).u32(0).u16(1).u16(1).u16(20).u16(8).u16(0xFFF0).ord(0x82).str("Hi").u16(0);
    // Item 2: button by ordinal with 6 bytes of creation data (count word included).
    t.align()
        .u32(0x50010000)
        .u32(0)
        .u16(1)
        .u16(20)
        .u16(20)
        .u16(8)
        .u16(1)
        .ord(0x80)
        .str("OK")
        .u16(6)
        .u16(0xAAAA)
        .u16(0xBBBB);
    // Item 3: edit by name; the title an ordinal.
    t.align().u32(0x50800080).u32(0).u16(1).u16(30).u16(40).u16(10).u16(5).str("edit").ord(7).u16(0);
    rv::plat::DlgSpec s;
    ASSERT_TRUE(decode_template(t.b.data(), t.size(), s));
    EXPECT_FALSE(s.extended);
    EXPECT_EQ(s.title, "Std");
    EXPECT_EQ(s.face, "Arial");
    EXPECT_EQ(s.point_size, 9);
    ASSERT_EQ(s.items.size(), 3u);
    EXPECT_EQ(s.items[0].class_ordinal, 0x82);
    EXPECT_EQ(s.items[0].id, 0xFFF0);  // 16-bit ids are unsigned
    EXPECT_EQ(s.items[1].class_ordinal, 0x80);
    EXPECT_EQ(s.items[1].creation_data_size, 6);
    EXPECT_EQ(s.items[2].class_name, "edit");
    EXPECT_EQ(s.items[2].title_ordinal, 7);
    EXPECT_EQ(s.items[2].id, 5);

    // The same template registered as a resource builds rows by ordinal.
    std::vector<uint8_t> img = res_image(5, 4300, 0, t.b);
    // Registers the same bytes as dialog 4300 for the rest of this test.
    rv::res::ImageRegistration reg(img.data(), img.size());
    DialogRecord d{};
    intptr_t module = rv::res::module_of(img.data());
    // The template is looked up in the given module's resources rather than the program's.
    ASSERT_TRUE(dlg_init_with_module(4300, module, d));
    ASSERT_EQ(d.control_count, 3);
    EXPECT_EQ(d.table[0].kind, kCtlStaticText);
    EXPECT_EQ(d.table[1].kind, kCtlPushButton);
    EXPECT_EQ(d.table[2].kind, kCtlEdit);
    EXPECT_EQ(text_of(d.table[2]), "");  // an ordinal title leaves the text blank
    // The dialog's own last entry records the module it was loaded from in its id; for the
    // program's own templates it is 0.
    EXPECT_EQ(d.table[d.table_size - 1].id, module);
    dlg_uninit(d);
}

TEST(Template, ItemCountLargerThanTheDataIsRefusedWithoutAllocatingForIt) {
    Bytes t;
    // Extended header (version 1, signature 0xFFFF) whose item count of 0xFFFF items is followed
    // only by empty menu, class and title fields.
    t.u16(1).u16(0xFFFF).u32(0).u32(0).u32(0).u16(0xFFFF).u16(0).u16(0).u16(10).u16(10);
    t.u16(0).u16(0).u16(0);
    rv::plat::DlgSpec s;
    EXPECT_FALSE(decode_template(t.b.data(), t.size(), s));
    // Capacity stays small: the decoder did not reserve space for the 65535 claimed items before
    // finding they were missing.
    EXPECT_LT(s.items.capacity(), 16u);
    // A creation-data count that points past the end.
    Bytes u;
    u.u32(0).u32(0).u16(1).u16(0).u16(0).u16(10).u16(10).u16(0).u16(0).u16(0);
    // One item whose creation-data count of 400 reaches far past the bytes that remain.
    u.align().u32(0).u32(0).u16(0).u16(0).u16(1).u16(1).u16(3).ord(0x82).u16(0).u16(400);
    EXPECT_FALSE(decode_template(u.b.data(), u.size(), s));
}

TEST(Template, DialogInitialisationRecords) {
    rv::res::Entry e;
    ASSERT_TRUE(rv::res::find(0, rv::res::kTypeDialogInit, 320, 0, &e));
    std::vector<InitRecord> recs;
    // decode_init turns the initialisation resource into records of id, message and text.
    ASSERT_TRUE(decode_init(e.data, e.size, recs));
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[0].id, 509);
    EXPECT_EQ(recs[0].message, 0x180);
    EXPECT_EQ(recs[0].text, "Alpha");
    EXPECT_EQ(recs[2].text, "One");
    // A length beyond the data is refused.
    const uint8_t bad[] = {1, 0, 0x80, 1, 200, 0, 0, 0, 'x', 0};
    recs.clear();
    EXPECT_FALSE(decode_init(bad, sizeof bad, recs));
}

// ---------------------------------------------------------------------------
// The control table

TEST(Table, PrintChooserMakesOneRadioGroupOfSixteen) {
    Dlg g(102);
    ASSERT_TRUE(g.ok);
    DialogRecord& d = g.d;
    EXPECT_EQ(d.dialog_id, 102);
    // dlg_init builds the table only; it opens no window.
    EXPECT_EQ(d.window, 0);
    EXPECT_EQ(d.return_value, 1);
    EXPECT_EQ(d.changed, -1);
    EXPECT_EQ(d.pushing, 0);
    EXPECT_EQ(d.combo_text_from_edit, -1);
    ASSERT_EQ(d.control_count, 19);
    // One more than control_count: the dialog's own entry is appended after the controls.
    ASSERT_EQ(d.table_size, 20);
    // The 16 radios form one group: each holds the group's first and last rows, 1 and 16, in ints,
    // and only row 1 starts checked with logicals[1] = -1.
    for (int r = 1; r <= 16; ++r) {
        ControlEntry& e = g.row(r);
        EXPECT_EQ(e.kind, kCtlRadioButton) << r;
        ASSERT_EQ(e.int_count, 2);
        EXPECT_EQ(e.ints[0], 1) << r;
        EXPECT_EQ(e.ints[1], 16) << r;
        EXPECT_EQ(e.logicals[1], r == 1 ? -1 : 0) << r;
        // Every control row starts pending (-1), while the dialog's own entry starts at 0.
        EXPECT_EQ(e.pending, -1);
        EXPECT_EQ(e.duplicate, 0);
    }
    EXPECT_EQ(g.row(1).id, 1015);
    EXPECT_EQ(text_of(g.row(1)), "Sum\xE1rio");
    EXPECT_EQ(g.row(17).kind, kCtlPushButton);
    EXPECT_EQ(g.row(17).id, 1);
    EXPECT_EQ(g.row(18).id, 2);
    EXPECT_EQ(g.row(19).kind, kCtlGroupBox);
    EXPECT_EQ(g.row(19).id, -1);
    ControlEntry& own = g.row(20);
    EXPECT_EQ(own.kind, kCtlDialog);
    EXPECT_EQ(own.id, 0);
    EXPECT_EQ(own.pending, 0);
    EXPECT_EQ(own.callback_count, 1);
    // The dialog's own entry has no text buffer; a title is stored in it only when one is set.
    EXPECT_EQ(own.text, nullptr);
}

TEST(Table, CitationDialogRows) {
    Dlg g(183);
    ASSERT_TRUE(g.ok);
    ASSERT_EQ(g.d.control_count, 4);
    struct {
        int kind;
        int id;
    } want[] = {{kCtlPushButton, 2}, {kCtlGroupBox, -1}, {kCtlEdit, 1007}, {kCtlEdit, 1008}};
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(g.row(r).kind, want[r - 1].kind);
        EXPECT_EQ(g.row(r).id, want[r - 1].id);
    }
    // The two edits start with length and caret position 0, and each has four callback slots.
    for (int r : {3, 4}) {
        ASSERT_EQ(g.row(r).int_count, 2);
        EXPECT_EQ(g.row(r).ints[0], 0);
        EXPECT_EQ(g.row(r).ints[1], 0);
        EXPECT_EQ(g.row(r).callback_count, 4);
    }
    EXPECT_EQ(text_of(g.row(2)), "Apresenta\xE7\xE3o e Refer\xEAncia");
}

// Rows 1 and 2 share id -1, so both are marked duplicate and any access by that id is refused.
TEST(Table, DuplicateIdsAreMarkedAndRefused) {
    Dlg g(310);
    ASSERT_TRUE(g.ok);
    ASSERT_EQ(g.d.control_count, 4);
    EXPECT_EQ(g.row(1).duplicate, -1);
    EXPECT_EQ(g.row(2).duplicate, -1);
    EXPECT_EQ(g.row(3).duplicate, 0);
    char buf[16];
    int32_t v = 0, len = 16, id = -1;
    EXPECT_EQ(dlg_get_text(g.d, id, buf, len), 0);
    EXPECT_EQ(dlg_set_text(g.d, id, "x", 1), 0);
    EXPECT_EQ(dlg_get_logical(g.d, id, v), 0);
    // The row itself still holds its text; only the lookup by a shared id is refused.
    EXPECT_EQ(text_of(g.row(1)), "First");

    // A single control with id -1 is not a duplicate, so access by that id works there.
    Dlg lone(311);
    ASSERT_TRUE(lone.ok);
    EXPECT_EQ(lone.row(1).duplicate, 0);
    ASSERT_TRUE(dlg_get_text(lone.d, id, buf, len));
    // The text is padded with blanks to the whole 16-character buffer.
    EXPECT_EQ(std::string(buf, 16), "Alone           ");
}

TEST(Table, EmptyTemplateHoldsOnlyTheDialogsOwnEntry) {
    Dlg g(312);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.d.control_count, 0);
    // With no controls, the table holds just the dialog's own entry, at index 0.
    ASSERT_EQ(g.d.table_size, 1);
    EXPECT_EQ(g.d.table[0].kind, kCtlDialog);
}

TEST(Table, MissingTemplateLeavesOnlyTheScalarFields) {
    DialogRecord d{};
    d.control_count = 77;
    EXPECT_EQ(dlg_init(9999, d), 0);
    EXPECT_EQ(d.dialog_id, 9999);
    EXPECT_EQ(d.table, nullptr);
    EXPECT_EQ(d.return_value, 1);
    // With no table, dlg_uninit returns 0.
    EXPECT_EQ(dlg_uninit(d), 0);
}

TEST(Table, StandardFormAndClassNamesInAnyCase) {
    Dlg g(313);
    ASSERT_TRUE(g.ok);
    ASSERT_EQ(g.d.control_count, 4);
    EXPECT_EQ(g.row(1).kind, kCtlStaticText);
    EXPECT_EQ(g.row(2).kind, kCtlEdit);
    // The edit's template title becomes its text.
    EXPECT_EQ(text_of(g.row(2)), "abc");
    EXPECT_EQ(g.row(3).kind, kCtlPushButton);
    EXPECT_EQ(g.row(4).kind, kCtlPushButton);
}

TEST(Table, PlainRadiosUnknownClassesAndDefaults) {
    Dlg g(314);
    ASSERT_TRUE(g.ok);
    // A, B (plain radios), C (check box), X, Y, Z (automatic), OK; "Thing" has no row.
    ASSERT_EQ(g.d.control_count, 7);
    EXPECT_EQ(g.row(1).id, 401);
    // Row 3 has id 404 because the unknown-class item, id 403, got no row between B and C.
    EXPECT_EQ(g.row(3).id, 404);
    // Each plain radio closes its own group and starts checked.
    EXPECT_EQ(g.row(1).ints[0], 1);
    EXPECT_EQ(g.row(1).ints[1], 1);
    EXPECT_EQ(g.row(1).logicals[1], -1);
    EXPECT_EQ(g.row(2).ints[0], 2);
    EXPECT_EQ(g.row(2).ints[1], 2);
    EXPECT_EQ(g.row(2).logicals[1], -1);
    // A check box starts checked; the disabled bit clears logical 1.
    EXPECT_EQ(g.row(3).kind, kCtlCheckBox);
    EXPECT_EQ(g.row(3).logicals[1], -1);
    EXPECT_EQ(g.row(3).logicals[0], 0);
    // X opens a group that ends before Z (which has the group bit): X, Y.
    EXPECT_EQ(g.row(4).ints[0], 4);
    EXPECT_EQ(g.row(4).ints[1], 5);
    EXPECT_EQ(g.row(5).ints[1], 5);
    EXPECT_EQ(g.row(5).logicals[1], 0);
    EXPECT_EQ(g.row(6).ints[0], 6);
    EXPECT_EQ(g.row(6).logicals[1], -1);
    // 403 belongs to the item without a row, so a lookup by it fails.
    int32_t v, id = 403;
    EXPECT_EQ(dlg_get_logical(g.d, id, v), 0);
}

TEST(Table, DefaultValuesOfEveryKind) {
    Dlg g(320);
    ASSERT_TRUE(g.ok);
    // Expected defaults per row: the integers, logicals, number of char slots and callback slots,
    // and whether a text buffer exists.
    struct Want {
        int id;
        int kind;
        std::vector<int32_t> ints;
        std::vector<int32_t> logicals;
        int chars;
        int callbacks;
        bool text;
    } want[] = {
        {501, kCtlStaticText, {}, {-1}, 0, 0, true},
        {502, kCtlGroupBox, {}, {-1}, 0, 0, true},
        {503, kCtlPushButton, {}, {-1}, 0, 1, true},
        {504, kCtlCheckBox, {}, {-1, -1}, 0, 1, true},
        {505, kCtlRadioButton, {5, 6}, {-1, -1}, 0, 1, true},
        {506, kCtlRadioButton, {5, 6}, {-1, 0}, 0, 1, true},
        {507, kCtlEdit, {0, 0}, {-1}, 0, 4, true},
        {508, kCtlScrollBar, {0, 100, 1, 10, 1}, {-1}, 0, 1, false},
        {509, kCtlListBox, {0, 0}, {-1}, 1, 2, false},
        {510, kCtlComboBox, {0}, {-1}, 1, 6, false},
        {511, kCtlDropDownList, {0, 0}, {-1, 0}, 1, 2, false},
        {512, kCtlSpin, {0, 100, 1, 1, 0}, {-1}, 0, 1, false},
        {513, kCtlSlider, {0, 100, 1, 10, 0, 1}, {-1}, 0, 1, false},
        {514, kCtlProgressBar, {0, 100, 0}, {-1}, 0, 0, false},
        {515, kCtlTab, {0, 0}, {-1, 0}, 1, 2, false},
    };
    // At least 15 rows; only the first 15 are compared.
    ASSERT_GE(g.d.control_count, 15);
    for (size_t k = 0; k < std::size(want); ++k) {
        ControlEntry& e = g.row(static_cast<int>(k) + 1);
        const Want& w = want[k];
        SCOPED_TRACE(w.id);
        EXPECT_EQ(e.id, w.id);
        EXPECT_EQ(e.kind, w.kind);
        EXPECT_EQ(std::vector<int32_t>(e.ints, e.ints + e.int_count), w.ints);
        EXPECT_EQ(std::vector<int32_t>(e.logicals, e.logicals + e.logical_count), w.logicals);
        EXPECT_EQ(e.char_count, w.chars);
        // Each char slot starts as an empty string.
        if (e.char_count) {
            EXPECT_EQ(chars_get(e.chars[0]), "");
        }
        EXPECT_EQ(e.callback_count, w.callbacks);
        EXPECT_EQ(e.text != nullptr, w.text);
    }
}

// ---------------------------------------------------------------------------
// Style checks stop the program.

TEST(StyleCheck, UnsupportedStylesEndTheProgramWithMinusTwo) {
    // EXPECT_EXIT matches the expected text as a regular expression against the child's error
    // output; the trailing blanks are part of it.
    struct Case {
        int32_t template_id;
        const char* message;
    } cases[] = {
        {330, "Invalid style BS_OWNERDRAW used for control 5                   "},
        {331, "Invalid style BS_USERBUTTON used for control 6                   "},
        {332, "Invalid style <unknown> used for control 1234                "},
        {333, "Invalid style LBS_OWNERDRAWFIXED used for control 8                   "},
        {334, "Invalid style LBS_OWNERDRAWVARIABLE used for control 9                   "},
        {335, "Invalid style CBS_OWNERDRAWFIXED used for control 10                  "},
        {336, "Invalid style CBS_OWNERDRAWVARIABLE used for control 11                  "},
        {337, "Invalid style <unknown> used for control -3                  "},
    };
    // The threadsafe style re-runs the test binary for each death test, so the child starts
    // cleanly instead of forking a process that already runs other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.template_id);
        // The child only initialises the template; the style check must end it with -2, which the
        // parent sees as exit status 254, because reaching std::exit(0) fails the case.
        EXPECT_EXIT(
            {
                DialogRecord d{};
                dlg_init(c.template_id, d);
                std::exit(0);
            },
            ::testing::ExitedWithCode(254), c.message);
    }
}

TEST(StyleCheck, ErrorTexts) {
    // The two arguments are placed into the message text.
    EXPECT_EQ(dlg_error_text(50007, "BS_OWNERDRAW", "5"), "Invalid style BS_OWNERDRAW used for control 5");
    EXPECT_EQ(dlg_error_text(50002, nullptr, nullptr),
              "The Dialog dynamic link library (RVDLGnnn.DLL) is missing or not registered");
    EXPECT_EQ(dlg_error_text(50008, "a", "b"), "Error creating ActiveX control a - b");
    // A code without a text of its own gets the generic message with its number.
    EXPECT_EQ(dlg_error_text(49999, nullptr, nullptr), "Error in Dialog Procedures - 49999");
}

// ---------------------------------------------------------------------------
// ActiveX flag

TEST(ActiveX, FlagFromControlsOrANonEmptyEnvironmentValue) {
    struct Case {
        int32_t id;
        const char* env;  // null: unset
        int32_t flag;
    } cases[] = {{320, nullptr, 0}, {320, "", 0}, {320, "1", -1}, {340, nullptr, -1}};
    for (const Case& c : cases) {
        if (c.env)
            setenv("MVR_DLG_ACTIVEX", c.env, 1);
        else
            unsetenv("MVR_DLG_ACTIVEX");
        Dlg g(c.id);
        ASSERT_TRUE(g.ok);
        // The flag is kept in the pending field of the dialog's own entry.
        EXPECT_EQ(g.d.table[g.d.table_size - 1].pending, c.flag) << c.id << " " << (c.env ? c.env : "(unset)");
    }
    unsetenv("MVR_DLG_ACTIVEX");
    Dlg g(340);
    EXPECT_EQ(g.row(1).kind, kCtlActiveX);
    // The object index can be read, giving 0, but not set.
    int32_t v = 5, id = 700, idx = INDEX_OBJECT;
    EXPECT_TRUE(dlg_get_int(g.d, id, v, &idx));
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(dlg_set_int(g.d, id, v, &idx));
    int32_t disp = 3;
    // Setting an event handler with a null handler is accepted.
    EXPECT_TRUE(DLGSETCTRLEVENTHANDLER(g.d, id, nullptr, disp));
}

// ---------------------------------------------------------------------------
// Access to a closed dialog's table

TEST(Access, IntegerIndexesOfEveryKind) {
    Dlg g(320);
    ASSERT_TRUE(g.ok);
    // Every integer of every row gets a value of its own: id x 10 + slot, so
    // that an index mapped to a wrong slot reads a wrong value.
    for (int r = 0; r < g.d.control_count; ++r) {
        ControlEntry& e = g.d.table[r];
        for (int k = 0; k < e.int_count; ++k) e.ints[k] = static_cast<int32_t>(e.id) * 10 + k + 1;
    }
    struct Case {
        int32_t id;
        int32_t index;
        int32_t value;  // what it reads; 0: refused
    } cases[] = {
        // edit
        {507, INDEX_DEFAULT, 5071},
        {507, INDEX_TEXT_LENGTH, 5071},
        {507, INDEX_POSITION, 5072},
        {507, INDEX_RANGE_MAX, 0},
        // scroll bar
        {508, INDEX_DEFAULT, 5081},
        {508, INDEX_POSITION, 5081},
        {508, INDEX_RANGE_MAX, 5082},
        {508, INDEX_SMALL_STEP, 5083},
        {508, INDEX_BIG_STEP, 5084},
        {508, INDEX_RANGE_MIN, 5085},
        {508, INDEX_TICK_FREQ, 0},
        // spin
        {512, INDEX_DEFAULT, 5121},
        {512, INDEX_POSITION, 5121},
        {512, INDEX_RANGE_MAX, 5122},
        {512, INDEX_RANGE_MIN, 5125},
        {512, INDEX_SMALL_STEP, 0},
        {512, INDEX_BIG_STEP, 0},
        // slider
        {513, INDEX_DEFAULT, 5131},
        {513, INDEX_POSITION, 5131},
        {513, INDEX_RANGE_MAX, 5132},
        {513, INDEX_SMALL_STEP, 5133},
        {513, INDEX_BIG_STEP, 5134},
        {513, INDEX_RANGE_MIN, 5135},
        {513, INDEX_TICK_FREQ, 5136},
        // progress bar
        {514, INDEX_DEFAULT, 5141},
        {514, INDEX_POSITION, 5141},
        {514, INDEX_RANGE_MAX, 5142},
        {514, INDEX_RANGE_MIN, 5143},
        {514, INDEX_BIG_STEP, 0},
        // lists and tabs (selection slot 1 of the list box is integer 2)
        {509, INDEX_ITEM_COUNT, 5091},
        {509, 1, 5092},
        {510, INDEX_ITEM_COUNT, 5101},
        {510, INDEX_STATE, 0},
        {511, INDEX_ITEM_COUNT, 5111},
        {511, INDEX_STATE, 5112},
        {515, INDEX_ITEM_COUNT, 5151},
        {515, INDEX_STATE, 5152},
        // kinds without integers
        {501, INDEX_DEFAULT, 0},
        {504, INDEX_DEFAULT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.id << " index " << c.index);
        int32_t v = -777;
        // A read succeeds exactly when a value is expected; a refused read must leave v untouched
        // at -777.
        EXPECT_EQ(dlg_get_int(g.d, c.id, v, &c.index) != 0, c.value != 0);
        EXPECT_EQ(v, c.value != 0 ? c.value : -777);
    }
    // Setting a ranged control's value changes that slot and no other.
    for (const Case& c : cases) {
        if (c.value == 0 || (c.id != 508 && c.id != 512 && c.id != 513 && c.id != 514)) continue;
        SCOPED_TRACE(::testing::Message() << "set " << c.id << " index " << c.index);
        // The last digit of the seeded value names the slot: 5083 is slot 3, that is ints[2].
        const int slot = c.value % 10;
        // find_row looks the row up by control id.
        ControlEntry& e = *find_row(g.d, c.id);
        std::vector<int32_t> want(e.ints, e.ints + e.int_count);
        // Negating the value makes it differ from every seeded value, so a write to a wrong slot
        // shows.
        want[static_cast<size_t>(slot - 1)] = -c.value;
        EXPECT_TRUE(dlg_set_int(g.d, c.id, -c.value, &c.index));
        EXPECT_EQ(std::vector<int32_t>(e.ints, e.ints + e.int_count), want);
    }
}

TEST(Access, ItemIndexesMustLieWithinTheCount) {
    Dlg g(320);
    int32_t id = 509, add = INDEX_ADD_ITEM;
    // INDEX_ADD_ITEM appends an item; trailing blanks of "one   " are not kept.
    ASSERT_TRUE(dlg_set_text(g.d, id, "one   ", 6, &add));
    ASSERT_TRUE(dlg_set_text(g.d, id, "two", 3, &add));
    ControlEntry* e = find_row(g.d, id);
    // For a list box, int_count is the item count plus 2: the count, then selection integers, one
    // more than there are items.
    EXPECT_EQ(std::vector<int32_t>(e->ints, e->ints + e->int_count), (std::vector<int32_t>{2, 0, 0, 0}));
    char buf[8];
    int32_t len = 8;
    // Items 1 and 2 both read; buf holds the last, item 2, padded with blanks.
    for (int32_t n : {1, 2}) EXPECT_TRUE(dlg_get_text(g.d, id, buf, len, &n));
    EXPECT_EQ(std::string(buf, 8), "two     ");
    int32_t three = 3, zero = 0, v = 0;
    // Item 3 is past the count of 2, for both text and integer reads.
    EXPECT_FALSE(dlg_get_text(g.d, id, buf, len, &three));
    EXPECT_FALSE(dlg_get_int(g.d, id, v, &three));
    // Index 0 names no selection slot and is refused.
    EXPECT_TRUE(dlg_set_int(g.d, id, 1015, &zero) == 0);
    int32_t one = 1;
    // Selection slot 1 is ints[1].
    EXPECT_TRUE(dlg_set_int(g.d, id, 2, &one));
    EXPECT_EQ(e->ints[1], 2);
    // The state text of a list box is read only.
    EXPECT_FALSE(dlg_set_text(g.d, id, "x", 1));
    // A tab's page ids are integers count + 2 on.
    int32_t tab = 515;
    // With the default index, a tab's integer is its tab count.
    ASSERT_TRUE(dlg_set_int(g.d, tab, 2));
    EXPECT_TRUE(dlg_set_int(g.d, tab, 321, &one));
    EXPECT_EQ(find_row(g.d, tab)->ints[2], 321);
    // Tab 3 is past the count of 2.
    EXPECT_FALSE(dlg_set_int(g.d, tab, 321, &three));
}

// The record is the program's: a count written into it beyond the row's
// arrays lets no access read or write past them.
TEST(Access, ACountWrittenPastTheArraysReachesNoItemBeyondThem) {
    Dlg g(320);
    int32_t add = INDEX_ADD_ITEM;
    for (int32_t id : {509, 510, 511, 515}) {
        SCOPED_TRACE(id);
        ControlEntry* e = find_row(g.d, id);
        ASSERT_NE(e, nullptr);
        // One item: added, or a tab's count set.
        const bool one_item = id == 515 ? dlg_set_int(g.d, id, 1) != 0 : dlg_set_text(g.d, id, "one", 3, &add) != 0;
        ASSERT_TRUE(one_item);
        ASSERT_EQ(e->ints[0], 1);
        e->ints[0] = 1000;  // as a program writing its record would
        char buf[8];
        int32_t len = 8, v = 0;
        // The arrays hold one item, so 2, 999 and 1000 are all past them, though the count claims
        // 1000.
        for (int32_t n : {2, 999, 1000}) {
            SCOPED_TRACE(n);
            EXPECT_FALSE(dlg_get_text(g.d, id, buf, len, &n));
            EXPECT_FALSE(dlg_set_text(g.d, id, "x", 1, &n));
            if (n == 2) continue;  // a list box's integers reach one item further
            EXPECT_FALSE(dlg_get_int(g.d, id, v, &n));
            EXPECT_FALSE(dlg_set_int(g.d, id, 7, &n));
        }
        // The item the arrays hold is still there.
        int32_t one = 1;
        EXPECT_TRUE(dlg_get_text(g.d, id, buf, len, &one));
        // Restored so that later steps and dlg_uninit see the real count.
        e->ints[0] = 1;
    }
    // A drop-down list's selection past its texts leaves the state text blank.
    ControlEntry* e = find_row(g.d, 511);
    e->ints[0] = 1000;
    int32_t state = INDEX_STATE;
    // A selection within the claimed count but past the item texts is accepted, leaving the state
    // text blank.
    EXPECT_TRUE(dlg_set_int(g.d, 511, 999, &state));
    e->ints[0] = 1;
}

// Adding an item: list boxes, combo boxes and drop-down lists take one;
// every other kind, a tab among them, refuses and keeps its values.
TEST(Access, AddingAnItemToAKindThatTakesNoneChangesNothing) {
    Dlg g(320);
    ASSERT_TRUE(g.ok);
    int32_t add = INDEX_ADD_ITEM, tab = 515, two = 2;
    // A tab with two named tabs, so that a wrong add would show.
    ASSERT_TRUE(dlg_set_int(g.d, tab, 2));
    ASSERT_TRUE(dlg_set_text(g.d, tab, "Second", 6, &two));
    struct Case {
        int32_t id;
        bool accepted;
    } cases[] = {
        {509, true},  {510, true},  {511, true},  {515, false}, {501, false}, {503, false},
        {504, false}, {507, false}, {508, false}, {512, false}, {513, false}, {514, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "control " << c.id);
        const ControlEntry* e = find_row(g.d, c.id);
        ASSERT_NE(e, nullptr);
        // Snapshot of every value before the add, to compare with after it.
        const std::vector<int32_t> ints(e->ints, e->ints + e->int_count);
        const std::vector<int32_t> logicals(e->logicals, e->logicals + e->logical_count);
        std::vector<std::string> chars;
        for (int32_t k = 0; k < e->char_count; ++k) chars.push_back(chars_get(e->chars[k]));
        const std::string text = e->text ? text_of(*e) : "<none>";
        // Only the list box, combo box and drop-down list accept the add.
        EXPECT_EQ(dlg_set_text(g.d, c.id, "Added", 5, &add) != 0, c.accepted);
        e = find_row(g.d, c.id);
        if (c.accepted) {
            // The count grows by one, and a new last char slot holds the added text.
            EXPECT_EQ(e->ints[0], ints[0] + 1);
            ASSERT_EQ(e->char_count, static_cast<int32_t>(chars.size()) + 1);
            EXPECT_EQ(chars_get(e->chars[e->char_count - 1]), "Added");
            continue;
        }
        EXPECT_EQ(std::vector<int32_t>(e->ints, e->ints + e->int_count), ints);
        EXPECT_EQ(std::vector<int32_t>(e->logicals, e->logicals + e->logical_count), logicals);
        std::vector<std::string> now;
        for (int32_t k = 0; k < e->char_count; ++k) now.push_back(chars_get(e->chars[k]));
        EXPECT_EQ(now, chars);
        EXPECT_EQ(e->text ? text_of(*e) : "<none>", text);
    }
    // The tab still has its two tabs; a third is not there to read.
    char buf[8];
    int32_t len = 8, three = 3;
    EXPECT_FALSE(dlg_get_text(g.d, tab, buf, len, &three));
    ASSERT_TRUE(dlg_get_text(g.d, tab, buf, len, &two));
    EXPECT_EQ(std::string(buf, 8), "Second  ");
}

TEST(Access, ItemCountSideEffects) {
    Dlg g(320);
    int32_t list = 509, combo = 510, drop = 511, add = INDEX_ADD_ITEM, one = 1;
    for (int32_t id : {list, combo, drop}) {
        ASSERT_TRUE(dlg_set_text(g.d, id, "a", 1, &add));
        ASSERT_TRUE(dlg_set_text(g.d, id, "b", 1, &add));
    }
    // Selects item 2 in selection slot 1 of the list box.
    ASSERT_TRUE(dlg_set_int(g.d, list, 2, &one));
    ASSERT_TRUE(dlg_set_text(g.d, combo, "typed", 5));
    int32_t state = INDEX_STATE;
    ASSERT_TRUE(dlg_set_text(g.d, drop, "b", 1));
    // Setting a drop-down list's text to an existing item selects it: ints[1] becomes 2 and
    // logicals[1] -1; "c" is no item and is refused.
    EXPECT_EQ(find_row(g.d, drop)->ints[1], 2);
    EXPECT_EQ(find_row(g.d, drop)->logicals[1], -1);
    EXPECT_FALSE(dlg_set_text(g.d, drop, "c", 1));
    // List box: a new count keeps the texts, blanks the state and selection.
    ASSERT_TRUE(dlg_set_int(g.d, list, 3));
    ControlEntry* l = find_row(g.d, list);
    // Count 3 gives five integers (count + 2), all selections reset to 0.
    EXPECT_EQ(std::vector<int32_t>(l->ints, l->ints + l->int_count), (std::vector<int32_t>{3, 0, 0, 0, 0}));
    EXPECT_EQ(chars_get(l->chars[1]), "a");
    // chars[0] is the state text and items start at chars[1]; the new item 3 is blank.
    EXPECT_EQ(chars_get(l->chars[3]), "");
    // Combo box: shrinking blanks the edit text.
    ControlEntry* c = find_row(g.d, combo);
    // Growing the combo box keeps its edit text; shrinking it to 1 blanks it.
    ASSERT_TRUE(dlg_set_int(g.d, combo, 3));
    EXPECT_EQ(chars_get(c->chars[0]), "typed");
    ASSERT_TRUE(dlg_set_int(g.d, combo, 1));
    EXPECT_EQ(chars_get(c->chars[0]), "");
    // Drop-down list: the state number copies the item text, or blanks it.
    ControlEntry* dd = find_row(g.d, drop);
    // State 1 copies item 1's text into chars[0] and leaves logicals[1] at 0.
    ASSERT_TRUE(dlg_set_int(g.d, drop, 1, &state));
    EXPECT_EQ(chars_get(dd->chars[0]), "a");
    EXPECT_EQ(dd->logicals[1], 0);
    // State 9 names no item, so the state text is blanked.
    ASSERT_TRUE(dlg_set_int(g.d, drop, 9, &state));
    EXPECT_EQ(chars_get(dd->chars[0]), "");
    ASSERT_TRUE(dlg_set_int(g.d, drop, 3));
    EXPECT_EQ(dd->logicals[1], -1);  // growing selects by text
}

TEST(Access, EditTextAndLength) {
    Dlg g(320);
    int32_t id = 507, pos = INDEX_POSITION;
    // The caret is set to 3 before any text exists.
    ASSERT_TRUE(dlg_set_int(g.d, id, 3, &pos));
    // Trailing blanks are trimmed: the text is "hello", ints[0] holds its length 5, and the caret
    // stays at 3.
    ASSERT_TRUE(dlg_set_text(g.d, id, "hello   ", 8));
    ControlEntry* e = find_row(g.d, id);
    EXPECT_EQ(text_of(*e), "hello");
    EXPECT_EQ(e->ints[0], 5);
    EXPECT_EQ(e->ints[1], 3);
    // Setting the length to 2 cuts the text to "he" and moves the caret back to 2.
    ASSERT_TRUE(dlg_set_int(g.d, id, 2));
    EXPECT_EQ(text_of(*e), "he");
    EXPECT_EQ(e->ints[1], 2);
    // Setting the length to 6 pads with blanks; the caret stays at 2.
    ASSERT_TRUE(dlg_set_int(g.d, id, 6));
    EXPECT_EQ(text_of(*e), "he    ");
    int32_t title = INDEX_TITLE;
    // An edit has no title to set.
    EXPECT_FALSE(dlg_set_text(g.d, id, "x", 1, &title));
}

TEST(Access, TextBufferGrowsOnlyWhenNeeded) {
    char* b = nullptr;
    // Capacity never drops below 32; a text fits while its length + 5 is at most the capacity. For
    // 3 characters, 8 fits in 32.
    tb_set(b, "abc", 3);
    EXPECT_EQ(tb_capacity(b), 32u);
    tb_set(b, "0123456789012345678901234", 25);
    EXPECT_EQ(tb_capacity(b), 32u);  // 25 + 5 fits
    // 29 + 5 = 34 exceeds 32; the old capacity + 32 = 64 is enough, so it is used.
    tb_set(b, "01234567890123456789012345678", 29);
    EXPECT_EQ(tb_capacity(b), 64u);  // old capacity + 32
    std::string big(200, 'x');
    // 200 + 5 = 205 exceeds both 64 and 64 + 32 = 96, so the capacity becomes exactly 205.
    tb_set(b, big.data(), big.size());
    EXPECT_EQ(tb_capacity(b), 205u);  // text length + 5
    tb_reserve(b, 300, true);
    EXPECT_EQ(std::string(tb_text(b)), big);  // a length change keeps the text
    tb_free(b);
}

TEST(Access, RadioButtonsOfAGroupStayExclusive) {
    Dlg g(102);
    int32_t aula3 = 1002, sumario = 1015, v = 0;
    auto checked = [&](int32_t id) {
        int32_t x = 0;
        dlg_get_logical(g.d, id, x);
        return x;
    };
    // Pending is cleared so that the rows a set marks can be seen.
    for (int r = 1; r <= 16; ++r) g.row(r).pending = 0;
    // Checking 1002 unchecks 1015 and marks every row of the group pending.
    ASSERT_TRUE(dlg_set_logical(g.d, aula3, -1));
    EXPECT_EQ(checked(aula3), -1);
    EXPECT_EQ(checked(sumario), 0);
    for (int r = 1; r <= 16; ++r) EXPECT_EQ(g.row(r).pending, -1) << r;
    // Unchecking a button checks the group's first.
    ASSERT_TRUE(dlg_set_logical(g.d, aula3, 0));
    EXPECT_EQ(checked(aula3), 0);
    EXPECT_EQ(checked(sumario), -1);
    int32_t enabled = INDEX_ENABLED, state = INDEX_STATE, clicked = INDEX_CLICKED;
    // The enabled flag can be set and read, the state can be read, but clicked cannot be read.
    ASSERT_TRUE(dlg_set_logical(g.d, aula3, 0, &enabled));
    EXPECT_TRUE(dlg_get_logical(g.d, aula3, v, &enabled));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(dlg_get_logical(g.d, aula3, v, &state));
    EXPECT_FALSE(dlg_get_logical(g.d, aula3, v, &clicked));
    // A refused setter still marks the row pending.
    g.row(17).pending = 0;
    g.d.changed = 0;
    int32_t ok = 1;
    // Row 17 is push button 1, whose state cannot be set; the set fails yet still marks the row
    // and the dialog as changed.
    EXPECT_FALSE(dlg_set_logical(g.d, ok, -1, &state));
    EXPECT_EQ(g.row(17).pending, -1);
    EXPECT_EQ(g.d.changed, -1);
}

TEST(Access, CallbacksBySlot) {
    Dlg g(320);
    // Static, because the captureless lambda that increments it is stored as a plain callback.
    static int hits = 0;
    DlgCallback cb = [](DialogRecord&, const int32_t&, const int32_t&) { ++hits; };
    struct Case {
        int32_t id;
        int32_t index;
        int slot;  // 0: refused
    } cases[] = {
        {503, INDEX_CLICKED, 1},  {503, INDEX_CHANGED, 0}, {507, INDEX_UPDATE, 2},     {507, INDEX_LOST_FOCUS, 4},
        {509, INDEX_DBLCLICK, 2}, {510, INDEX_CHANGED, 4}, {510, INDEX_GOT_FOCUS, 5},  {515, INDEX_SEL_CHANGING, 2},
        {508, INDEX_CHANGED, 1},  {512, INDEX_DEFAULT, 1}, {513, INDEX_SEL_CHANGE, 0}, {501, INDEX_DEFAULT, 0},
        {514, INDEX_CHANGED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.id << " " << c.index);
        // A set succeeds exactly when the kind has a slot for that index, and it stores cb in that
        // slot.
        EXPECT_EQ(dlg_set_callback(g.d, c.id, cb, &c.index) != 0, c.slot != 0);
        if (c.slot) {
            EXPECT_EQ(find_row(g.d, c.id)->callbacks[c.slot - 1], cb);
        }
    }
    int32_t dialog = 320, size = INDEX_SIZE;
    // A callback with an index on the dialog's own id goes into the own entry's slots; without an
    // index it becomes dialog_callback.
    EXPECT_TRUE(dlg_set_callback(g.d, dialog, cb, &size));
    EXPECT_EQ(g.d.table[g.d.table_size - 1].callbacks[0], cb);
    EXPECT_TRUE(dlg_set_callback(g.d, dialog, cb));
    EXPECT_EQ(g.d.dialog_callback, cb);
}

TEST(Access, TitleOfTheDialogsOwnEntry) {
    Dlg g(312);
    // The dialog has no controls, so table[0] is its own entry; the title is stored there without
    // its trailing blanks.
    dlg_set_title(g.d, "New title   ", 12);
    EXPECT_EQ(std::string(tb_text(g.d.table[0].text)), "New title");
}

// ---------------------------------------------------------------------------
// Modules

extern "C" int rv_test_module_anchor();

TEST(Modules, ASharedLibraryCarriesItsOwnTemplates) {
    // The anchor is defined in the shared library, so its address yields that library's module
    // value.
    intptr_t module = rv::res::module_of(reinterpret_cast<const void*>(&rv_test_module_anchor));
    ASSERT_NE(module, 0);
    // dlg_init's code is part of the program, whose module value is 0.
    EXPECT_EQ(rv::res::module_of(reinterpret_cast<const void*>(&dlg_init)), 0);
    DialogRecord d{};
    // Template 900 exists only in the library, so the program's own lookup fails.
    EXPECT_FALSE(dlg_init(900, d));  // not the program's
    ASSERT_TRUE(dlg_init_with_module(900, module, d));
    ASSERT_EQ(d.control_count, 2);
    EXPECT_EQ(d.table[0].id, 901);
    EXPECT_EQ(std::string(tb_text(d.table[0].text)), "In the library");
    // The dialog's own entry records the library's module in its id.
    EXPECT_EQ(d.table[d.table_size - 1].id, module);
    dlg_uninit(d);
    // The library does not carry the program's templates.
    EXPECT_FALSE(dlg_init_with_module(102, module, d));
}
