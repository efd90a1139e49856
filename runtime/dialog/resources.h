// Resources compiled from .rc source and embedded in a program or shared
// library: a sequence of entries with headers, found by type, integer id and
// language.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace rv::res {

inline constexpr int kTypeDialog = 5;
inline constexpr int kTypeDialogInit = 240;

// One entry of a compiled resource image. Named types or names have
// ordinal -1.
struct Entry {
    int type = -1;
    int name = -1;
    uint16_t language = 0;
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Walks the entries of a compiled resource image, stopping at the first
// malformed header. Returns false when the image is malformed; the entries
// before that point have been visited. The visitor returns false to stop.
bool walk(const uint8_t* image, size_t size, const std::function<bool(const Entry&)>& visit);

// Finds the entry of `type` and integer `id` in the image: the one with
// `language` when there is one, else the first with any language.
bool find_in_image(const uint8_t* image, size_t size, int type, int id, uint16_t language, Entry* out);

// Module handle of the program itself.
inline constexpr intptr_t kOwnModule = 0;

// The module (0 for the program, else the shared library's load address)
// that contains `address`.
intptr_t module_of(const void* address);

// Adds an embedded image; `anchor` is an address inside the module that
// carries it. Called by the code the build generates.
void register_image(const uint8_t* image, size_t size, const void* anchor);
void unregister_image(const uint8_t* image);

// Finds a resource in `module`'s images (0 = the program).
bool find(intptr_t module, int type, int id, uint16_t language, Entry* out);

// Registers an image for as long as the object lives.
struct ImageRegistration {
    ImageRegistration(const uint8_t* image, size_t size) : image_(image) { register_image(image, size, image); }
    ~ImageRegistration() { unregister_image(image_); }
    ImageRegistration(const ImageRegistration&) = delete;
    ImageRegistration& operator=(const ImageRegistration&) = delete;

private:
    const uint8_t* image_;
};

}  // namespace rv::res
