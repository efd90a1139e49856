// Compiled resource images and the lookup of entries by type, id, language.
#include "runtime/dialog/resources.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace rv::res {

namespace {

// memcpy reads unaligned values in host byte order.
uint32_t rd32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
uint16_t rd16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Reads a type or name field at `pos` within [0, end): 0xFFFF and an
// ordinal, or a NUL-terminated UTF-16 string. Returns the position after it,
// or 0 when it runs past `end`.
size_t read_id(const uint8_t* base, size_t pos, size_t end, int* ordinal) {
    // An ordinal id is 0xFFFF followed by the number, so the bytes FF FF 05 00 give ordinal 5 and
    // pos + 4. A string id sets ordinal -1 and is skipped without being kept, so named entries
    // only ever match -1.
    if (pos + 2 > end) return 0;
    if (rd16(base + pos) == 0xFFFF) {
        if (pos + 4 > end) return 0;
        *ordinal = rd16(base + pos + 2);
        return pos + 4;
    }
    *ordinal = -1;
    while (pos + 2 <= end) {
        uint16_t c = rd16(base + pos);
        pos += 2;
        if (c == 0) return pos;
    }
    return 0;
}

struct Image {
    const uint8_t* data;
    size_t size;
    intptr_t module;
};

std::mutex g_lock;
std::vector<Image>& images() {
    // The vector is created on the heap and never destroyed, so it stays usable while
    // ImageRegistration destructors run at static destruction.
    static std::vector<Image>* v = new std::vector<Image>;
    return *v;
}

// Load address of the program file: the lowest loaded segment of the first
// object the dynamic linker lists.
int first_object(struct dl_phdr_info* info, size_t, void* out) {
    uintptr_t low = UINTPTR_MAX;
    for (int i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_LOAD && info->dlpi_phdr[i].p_vaddr < low) low = info->dlpi_phdr[i].p_vaddr;
    *static_cast<uintptr_t*>(out) = info->dlpi_addr + (low == UINTPTR_MAX ? 0 : low);
    return 1;
}

uintptr_t program_base() {
    // Computed once, on first use; C++ makes the initialisation of a function-local static
    // thread-safe.
    static uintptr_t base = [] {
        uintptr_t b = 0;
        dl_iterate_phdr(first_object, &b);
        return b;
    }();
    return base;
}

}  // namespace

bool walk(const uint8_t* image, size_t size, const std::function<bool(const Entry&)>& visit) {
    size_t pos = 0;
    while (pos < size) {
        if (size - pos < 8) return false;
        uint32_t data_size = rd32(image + pos);
        uint32_t header_size = rd32(image + pos + 4);
        // The header: sizes (8), type, name, alignment, then 16 fixed bytes.
        if (header_size < 8 + 4 + 4 + 16 || header_size > size - pos) return false;
        size_t header_end = pos + header_size;
        Entry e;
        size_t p = read_id(image, pos + 8, header_end, &e.type);
        if (p == 0) return false;
        p = read_id(image, p, header_end, &e.name);
        if (p == 0) return false;
        // The fixed part starts at the next multiple of 4, so 22 becomes 24. The language sits at
        // byte 6 of that part.
        p = (p + 3) & ~size_t{3};
        if (p + 16 > header_end) return false;
        e.language = rd16(image + p + 6);
        if (data_size > size - header_end) return false;
        e.data = image + header_end;
        e.size = data_size;
        // When the visitor asks to stop, walk returns true, since the image was not found
        // malformed.
        if (!visit(e)) return true;
        size_t next = header_end + data_size;
        // Entries are 4-aligned, so header_end 32 plus 10 data bytes puts the next entry at 44.
        // The check keeps pos strictly increasing.
        next = (next + 3) & ~size_t{3};
        if (next <= pos) return false;
        pos = next;
    }
    return true;
}

bool find_in_image(const uint8_t* image, size_t size, int type, int id, uint16_t language, Entry* out) {
    bool found = false;
    // The first match of any language is kept. An exact language match replaces it and stops the
    // walk.
    walk(image, size, [&](const Entry& e) {
        if (e.type != type || e.name != id) return true;
        if (!found || e.language == language) {
            *out = e;
            found = true;
        }
        return e.language != language;
    });
    return found;
}

intptr_t module_of(const void* address) {
    Dl_info info{};
    // An address dladdr cannot place, and one inside the program file, both count as the program.
    if (!dladdr(address, &info) || !info.dli_fbase) return kOwnModule;
    auto base = reinterpret_cast<uintptr_t>(info.dli_fbase);
    return base == program_base() ? kOwnModule : static_cast<intptr_t>(base);
}

void register_image(const uint8_t* image, size_t size, const void* anchor) {
    intptr_t module = module_of(anchor);
    std::lock_guard<std::mutex> l(g_lock);
    images().push_back({image, size, module});
}

void unregister_image(const uint8_t* image) {
    std::lock_guard<std::mutex> l(g_lock);
    auto& v = images();
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].data == image) {
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

// Looks in the images this copy of the registry holds, whatever their
// module. A shared library that carries its own copy answers through this
// for its module.
extern "C" __attribute__((visibility("default"))) int rv_res_find_local(int type, int id, uint16_t language,
                                                                        const uint8_t** data, size_t* size,
                                                                        uint16_t* found_language) {
    // The list is copied under the lock and searched without it. An image must stay registered
    // while its entries are in use, because entries point into it.
    std::vector<Image> copy;
    {
        std::lock_guard<std::mutex> l(g_lock);
        copy = images();
    }
    bool found = false;
    Entry best;
    for (const Image& im : copy) {
        Entry e;
        if (!find_in_image(im.data, im.size, type, id, language, &e)) continue;
        // The first exact-language match across images wins; otherwise the first image holding the
        // resource in any language does.
        if (!found || e.language == language) best = e;
        found = true;
        if (e.language == language) break;
    }
    if (!found) return 0;
    *data = best.data;
    *size = best.size;
    *found_language = best.language;
    return 1;
}

namespace {

struct ObjectQuery {
    uintptr_t base;
    std::string name;
    bool found = false;
};

int match_object(struct dl_phdr_info* info, size_t, void* arg) {
    auto* q = static_cast<ObjectQuery*>(arg);
    uintptr_t low = UINTPTR_MAX;
    for (int i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_LOAD && info->dlpi_phdr[i].p_vaddr < low) low = info->dlpi_phdr[i].p_vaddr;
    // Matches the object whose load address, computed as in first_object, equals the module value.
    if (info->dlpi_addr + (low == UINTPTR_MAX ? 0 : low) != q->base) return 0;
    q->name = info->dlpi_name ? info->dlpi_name : "";
    q->found = true;
    return 1;
}

// Asks the module's own copy of the registry, when it has one.
bool find_in_module_copy(intptr_t module, int type, int id, uint16_t language, Entry* out) {
    ObjectQuery q{static_cast<uintptr_t>(module), {}};
    dl_iterate_phdr(match_object, &q);
    if (!q.found || q.name.empty()) return false;
    // RTLD_NOLOAD only returns a handle to a library that is already loaded, without loading it;
    // the dlclose below balances the reference count this adds.
    void* h = dlopen(q.name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!h) return false;
    using Finder = int (*)(int, int, uint16_t, const uint8_t**, size_t*, uint16_t*);
    auto fn = reinterpret_cast<Finder>(dlsym(h, "rv_res_find_local"));
    bool ok = false;
    // When the symbol resolves to this very copy, the library shares this registry, and the search
    // below covers its images.
    if (fn && fn != &rv_res_find_local) {
        const uint8_t* data = nullptr;
        size_t size = 0;
        uint16_t lang = 0;
        if (fn(type, id, language, &data, &size, &lang)) {
            out->type = type;
            out->name = id;
            out->language = lang;
            out->data = data;
            out->size = size;
            ok = true;
        }
    }
    dlclose(h);
    return ok;
}

}  // namespace

// The module's own registry copy is asked first. Then only images registered here for that module
// are searched: an exact language match returns at once, else the first match of any language is
// kept.
bool find(intptr_t module, int type, int id, uint16_t language, Entry* out) {
    if (module != kOwnModule && find_in_module_copy(module, type, id, language, out)) return true;
    std::vector<Image> copy;
    {
        std::lock_guard<std::mutex> l(g_lock);
        copy = images();
    }
    bool found = false;
    for (const Image& im : copy) {
        if (im.module != module) continue;
        Entry e;
        if (!find_in_image(im.data, im.size, type, id, language, &e)) continue;
        if (e.language == language) {
            *out = e;
            return true;
        }
        if (!found) {
            *out = e;
            found = true;
        }
    }
    return found;
}

}  // namespace rv::res
