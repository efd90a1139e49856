// The font backend that draws through the desktop toolkit.
#include <cstring>

#include "runtime/graphics/fonts/fonts_internal.h"
#include "runtime/platform/font_services.h"

namespace rv::gfx {
namespace {

// Wraps the platform font. measure and draw cast to this type, so they expect fonts made by this
// backend's create.
struct ToolkitFont : FontObject {
    std::shared_ptr<plat::NativeFont> native;
};

void copy_name(char* dst, size_t size, const std::string& src) {
    // Keeps at most size-1 bytes and terminates them: a 40-character face becomes 31 characters in
    // face[32].
    size_t n = std::min(src.size(), size - 1);
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

// The size and metrics fields of a record, from its variant.
void set_metrics(FontRecord& r, const plat::FontVariantInfo& v) {
    r.measured = v.measured;
    // A raster variant keeps its height and probe size even before measuring, so measure_record
    // can ask again at the same size.
    if (v.raster) {
        r.height = v.height;
        r.probe_size = v.size;
    }
    if (!v.measured) return;
    // A scalable variant's height is ascent plus descent, and its width is 0 (natural).
    r.height = v.raster ? v.height : v.ascent + v.descent;
    r.width = v.raster ? v.average_width : 0;
    // Sets the low pitch bits (1 fixed, 2 variable) that font_set filters on.
    r.pitch_and_family = v.fixed_pitch ? 1 : 2;
    r.ascent = v.ascent;
    r.descent = v.descent;
    r.average_width = v.average_width;
    r.max_width = v.max_width;
}

class ToolkitBackend final : public FontBackend {
public:
    bool full_probe = false;

    bool enumerate(std::vector<FontRecord>& out) override {
        std::vector<plat::FontVariantInfo> variants;
        // full_probe chooses between measuring all variants now and measuring later.
        if (!plat::font_enumerate(variants, full_probe ? plat::FontProbe::Full : plat::FontProbe::Lazy)) return false;
        for (const plat::FontVariantInfo& v : variants) {
            FontRecord r;
            r.weight = v.weight;
            r.italic = v.italic ? 1 : 0;
            r.out_precision = v.raster ? 2 : 4;
            r.quality = 1;
            // Raster variants get 1 and scalable ones 4, so bit 0 tells them apart.
            r.font_type = v.raster ? 1 : 4;
            copy_name(r.face, sizeof r.face, v.face);
            copy_name(r.family, sizeof r.family, v.family);
            copy_name(r.style, sizeof r.style, v.style);
            set_metrics(r, v);
            out.push_back(r);
        }
        return true;
    }

    void measure_record(FontRecord& r) override {
        if (r.measured) return;
        plat::FontVariantInfo v;
        // An empty family falls back to the face name, as in create.
        v.family = r.family[0] ? r.family : r.face;
        v.style = r.style;
        v.raster = (r.font_type & 1) != 0;
        v.height = r.height;
        v.size = r.probe_size;
        v.measured = false;
        plat::font_measure_variant(v);
        // set_metrics copies the measured flag as the platform returns it.
        set_metrics(r, v);
    }

    std::shared_ptr<FontObject> create(const FontRecord& record, FontMetricsOut& metrics) override {
        plat::NativeFontSpec spec;
        spec.family = record.family[0] ? record.family : record.face;
        spec.style = record.style;
        spec.raster = (record.font_type & 1) != 0;
        spec.height = record.height;
        spec.width = record.width;
        spec.weight = record.weight;
        spec.italic = record.italic != 0;
        spec.underline = record.underline != 0;
        spec.strike_out = record.strike_out != 0;
        // The escapement, in tenths of a degree, is used as the drawing angle.
        spec.angle = record.escapement;
        plat::NativeFontMetrics m;
        auto native = plat::font_create(spec, m);
        // On platform failure this returns nullptr and leaves metrics untouched.
        if (!native) return nullptr;
        metrics.ascent = m.ascent;
        metrics.descent = m.descent;
        metrics.average_width = m.average_width;
        metrics.fixed_pitch = m.fixed_pitch;
        auto font = std::make_shared<ToolkitFont>();
        font->native = std::move(native);
        return font;
    }

    void measure(FontObject& font, const char* text, int32_t length, int32_t& width, int32_t& height) override {
        int w = 0, h = 0;
        plat::font_measure(*static_cast<ToolkitFont&>(font).native, text, length, w, h);
        width = w;
        height = h;
    }

    void draw(FontObject& font, DrawState& s, int32_t cx1, int32_t cy1, int32_t cx2, int32_t cy2, int32_t x, int32_t y,
              const char* text, int32_t length, uint32_t pixel) override {
        plat::font_draw(*static_cast<ToolkitFont&>(font).native, s.pixels, s.surface_width, s.surface_height, s.stride,
                        cx1, cy1, cx2, cy2, x, y, text, length, pixel);
    }
};

ToolkitBackend& the_backend() {
    // A single instance for the process, so the full_probe flag persists across fonts_reset.
    static ToolkitBackend backend;
    return backend;
}

}  // namespace

FontBackend& toolkit_font_backend() { return the_backend(); }

void toolkit_font_full_probe(bool full) { the_backend().full_probe = full; }

}  // namespace rv::gfx
