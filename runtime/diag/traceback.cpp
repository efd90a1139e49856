// Tracebacks: walking the stack and naming each frame's routine, source file
// and line from the ".trace" table of its image.
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>
#include <unwind.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/diag/diag_internal.h"
#include "runtime/diag/switches.h"
#include "runtime/diag/trace_table.h"

namespace rv::diag {
namespace {

// ---- stack walk ------------------------------------------------------------

struct WalkState {
    // The caller's buffer, filled from index 0 in the order the unwinder visits frames, innermost
    // first.
    StackFrame* frames;
    int capacity;
    int count;
    bool stopped;  // ended by this walk, not by the unwinder
};

// _Unwind_Backtrace calls this once per frame. It returns _URC_NORMAL_STOP when the buffer is full
// or a frame has no program counter, and records that the walk was ended here.
_Unwind_Reason_Code collect_frame(struct _Unwind_Context* ctx, void* arg) {
    auto* state = static_cast<WalkState*>(arg);
    int before_insn = 0;
    uintptr_t pc = _Unwind_GetIPInfo(ctx, &before_insn);
    if (state->count >= state->capacity || pc == 0) {
        state->stopped = true;
        return _URC_NORMAL_STOP;
    }
    StackFrame& f = state->frames[state->count++];
    f.pc = pc;
    f.cfa = _Unwind_GetCFA(ctx);
    // _Unwind_GetIPInfo sets before_insn when pc is the instruction itself, as in a signal frame,
    // rather than a return address. describe uses this flag to decide whether to step back a byte.
    f.exact = before_insn != 0;
    return _URC_NO_REASON;
}

// Returns false when the walk ended on an error rather than at the end of
// the stack or at the capacity.
bool walk(StackFrame* frames, int capacity, int& count) {
    WalkState state{frames, capacity, 0, false};
    _Unwind_Reason_Code rc = _Unwind_Backtrace(collect_frame, &state);
    count = state.count;
    // Reaching the capacity counts as success, so a deep stack is cut short without the
    // abnormal-end note.
    return rc == _URC_END_OF_STACK || state.stopped;
}

// ---- images ----------------------------------------------------------------

struct ImageInfo {
    bool found = false;
    std::string path;  // file to read the table from
    std::string name;  // file name with extension
    uintptr_t base = 0;
};

struct ImageSearch {
    uintptr_t pc;
    ImageInfo* out;
};

// Callback for dl_iterate_phdr. The image whose loadable segment holds pc wins; returning 1 stops
// the iteration and 0 moves on to the next image.
int find_image(struct dl_phdr_info* info, size_t, void* arg) {
    auto* search = static_cast<ImageSearch*>(arg);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) continue;
        // Segment addresses are relative to the load bias dlpi_addr, which also becomes the base
        // that table offsets are taken from.
        uintptr_t lo = info->dlpi_addr + ph.p_vaddr;
        if (search->pc >= lo && search->pc < lo + ph.p_memsz) {
            ImageInfo& out = *search->out;
            out.found = true;
            out.base = info->dlpi_addr;
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
                out.path = info->dlpi_name;
            } else {
                char self[4096];
                ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
                out.path = "/proc/self/exe";
                if (n > 0) {
                    self[n] = '\0';
                    out.name = self;
                }
            }
            if (out.name.empty()) out.name = out.path;
            // Only the part after the last slash is kept, so /usr/lib/libx.so shows as libx.so.
            size_t slash = out.name.rfind('/');
            if (slash != std::string::npos) out.name.erase(0, slash + 1);
            return 1;
        }
    }
    return 0;
}

ImageInfo image_of(uintptr_t pc) {
    ImageInfo info;
    ImageSearch search{pc, &info};
    dl_iterate_phdr(find_image, &search);
    return info;
}

// Reads the ".trace" section of an ELF file; empty when it has none.
std::vector<uint8_t> read_trace_section(const std::string& path) {
    std::vector<uint8_t> out;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    auto read_at = [fd](void* dst, size_t len, off_t at) {
        return ::pread(fd, dst, len, at) == static_cast<ssize_t>(len);
    };
    Elf64_Ehdr eh;
    // Only 64-bit ELF files with the expected section header size and a valid section-name index
    // are read. Anything else yields no table.
    if (read_at(&eh, sizeof eh, 0) && std::memcmp(eh.e_ident, ELFMAG, SELFMAG) == 0 &&
        eh.e_ident[EI_CLASS] == ELFCLASS64 && eh.e_shentsize == sizeof(Elf64_Shdr) && eh.e_shstrndx < eh.e_shnum) {
        std::vector<Elf64_Shdr> sections(eh.e_shnum);
        if (read_at(sections.data(), sections.size() * sizeof(Elf64_Shdr), static_cast<off_t>(eh.e_shoff))) {
            const Elf64_Shdr& names = sections[eh.e_shstrndx];
            // The extra zero byte keeps strcmp inside the buffer even when the last name is not
            // terminated.
            std::vector<char> strtab(names.sh_size + 1, '\0');
            // Caps of 64 MiB on the name table and 1 GiB on the section limit how much a damaged
            // header can make this allocate.
            if (names.sh_size < (1u << 26) &&
                read_at(strtab.data(), names.sh_size, static_cast<off_t>(names.sh_offset))) {
                for (const Elf64_Shdr& sh : sections) {
                    // Name offsets that fall past the name table are skipped rather than read.
                    if (sh.sh_name >= names.sh_size || std::strcmp(&strtab[sh.sh_name], ".trace") != 0) continue;
                    // A SHT_NOBITS section has no bytes in the file. Either way, the search stops
                    // at the first section named .trace.
                    if (sh.sh_type == SHT_NOBITS || sh.sh_size > (1u << 30)) break;
                    out.resize(sh.sh_size);
                    // A short read leaves no table rather than a partial one.
                    if (!read_at(out.data(), out.size(), static_cast<off_t>(sh.sh_offset))) out.clear();
                    break;
                }
            }
        }
    }
    ::close(fd);
    return out;
}

// Tables are kept by image path, read once per path and held for the life of the process. A path
// without the section caches an empty vector, so the file is not opened again for each frame.
std::mutex g_tables_lock;
std::map<std::string, std::vector<uint8_t>> g_tables;

TracePlace place_of(const ImageInfo& image, uintptr_t lookup_pc) {
    if (!image.found) return TracePlace{};
    // The table holds 32-bit offsets from the image base, so a larger offset cannot appear in it.
    uintptr_t offset = lookup_pc - image.base;
    if (offset > UINT32_MAX) return TracePlace{};
    // The lock covers both the first read and the lookup, so tracebacks running at once share a
    // single read of each file.
    std::lock_guard<std::mutex> lock(g_tables_lock);
    auto it = g_tables.find(image.path);
    if (it == g_tables.end()) it = g_tables.emplace(image.path, read_trace_section(image.path)).first;
    return trace_lookup(it->second.data(), it->second.size(), static_cast<uint32_t>(offset));
}

// ---- text ------------------------------------------------------------------

std::string printf_string(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats into a 512-byte stack buffer first. vsnprintf returns the full length, so a longer
// result is formatted again into a string of that size plus the terminator: 600 characters take
// 601 bytes, and the string is then cut to 600. The argument list is restarted because the first
// pass used it up.
std::string printf_string(const char* fmt, ...) {
    char small[512];
    va_list args;
    va_start(args, fmt);
    int n = std::vsnprintf(small, sizeof small, fmt, args);
    va_end(args);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    va_start(args, fmt);
    std::vsnprintf(big.data(), big.size(), fmt, args);
    va_end(args);
    big.resize(static_cast<size_t>(n));
    return big;
}

struct FrameText {
    std::string image;
    std::string routine;
    std::string line;
    std::string source;
    uintptr_t offset = 0;
};

FrameText describe(const StackFrame& frame, bool full_paths) {
    FrameText t;
    // A return address points after the call; the call itself is one byte back.
    uintptr_t lookup = frame.exact ? frame.pc : frame.pc - 1;
    ImageInfo image = image_of(lookup);
    t.image = image.found ? image.name : "****Can't get image name*";
    // The shown offset uses the unadjusted pc, while the table is searched with the adjusted one.
    t.offset = image.found ? frame.pc - image.base : frame.pc;
    TracePlace place = place_of(image, lookup);
    t.routine = place.routine;
    // A line of zero or below counts as unknown. A source is shown only with a known positive line
    // and a non-empty file name.
    t.line = place.known && place.line > 0 ? std::to_string(place.line) : "Unknown";
    if (!place.known || place.line <= 0 || place.file.empty()) {
        t.source = "Unknown";
    } else if (full_paths) {
        t.source = place.file;
    } else {
        // Without full paths, both slash kinds mark the end of the directory part.
        size_t slash = place.file.find_last_of("/\\");
        t.source = slash == std::string::npos ? place.file : place.file.substr(slash + 1);
    }
    return t;
}

// Printed in this order, each beside the fault.registers entry at the same position.
const char* const kRegisterNames[23] = {"R8",  "R9",  "R10",    "R11", "R12",    "R13",     "R14", "R15",
                                        "RDI", "RSI", "RBP",    "RBX", "RDX",    "RAX",     "RCX", "RSP",
                                        "RIP", "EFL", "CSGSFS", "ERR", "TRAPNO", "OLDMASK", "CR2"};

void append_register_dump(std::string& out, const FaultContext& fault) {
    out += "\nHex Dump Of Exception Record Context Information:\n\n";
    out += printf_string("Signal %d  Code %d  Address %016" PRIXPTR "  Exception %08X\n", fault.signal, fault.si_code,
                         fault.fault_address, fault.exception_code);
    if (!fault.have_registers) return;
    // A newline follows every fourth value and the last one, so 23 registers take six lines, the
    // last holding three.
    for (int i = 0; i < 23; ++i) {
        out += printf_string("%-7s %016" PRIX64 "%s", kRegisterNames[i], fault.registers[i],
                             (i % 4 == 3 || i == 22) ? "\n" : "   ");
    }
}

}  // namespace

// Walks four frames and throws them away. The result is unused; only the call into the unwinder
// matters.
void prepare_stack_walk() {
    StackFrame frames[4];
    int count = 0;
    walk(frames, 4, count);
}

void capture_fault_frames(FaultContext& fault, uintptr_t fault_pc) {
    // The sixteen extra slots leave room for the frames above the fault that belong to this
    // capture, which are dropped below.
    StackFrame all[kMaxCapturedFrames + 16];
    int count = 0;
    bool ok = walk(all, kMaxCapturedFrames + 16, count);
    int first = -1;
    for (int i = 0; i < count; ++i) {
        // Frames of the capture itself come before the faulting one. The first frame whose pc
        // equals fault_pc starts the kept traceback.
        if (all[i].pc == fault_pc) {
            first = i;
            break;
        }
    }
    fault.frame_count = 0;
    if (first < 0) {
        // The unwinder could not get through the signal frame: keep the
        // faulting instruction alone.
        fault.frames[0] = StackFrame{fault_pc, 0, true};
        fault.frame_count = 1;
        fault.walk_failed = true;
        return;
    }
    for (int i = first; i < count && fault.frame_count < kMaxCapturedFrames; ++i)
        fault.frames[fault.frame_count++] = all[i];
    // The faulting pc is the instruction itself, not a return address, so its lookup must not step
    // back a byte.
    fault.frames[0].exact = true;
    // An unwinder error is still reported even when the fault's frame was found, so the traceback
    // ends with the abnormal-end note.
    fault.walk_failed = !ok;
}

// With a context, this prints the frames captured at the fault. Otherwise it walks now and starts
// from the frame whose pc equals origin, or from the frame above this function when origin is null
// or not found.
void append_traceback(std::string& out, const FaultContext* context, const void* origin) {
    StackFrame frames[kMaxCapturedFrames];
    int count = 0;
    bool failed = false;
    if (context != nullptr) {
        count = context->frame_count;
        // Both sources are copied into frames, so the printing below and the cap treat them the
        // same.
        for (int i = 0; i < count; ++i) frames[i] = context->frames[i];
        failed = context->walk_failed;
    } else {
        StackFrame all[kMaxCapturedFrames + 16];
        int all_count = 0;
        failed = !walk(all, kMaxCapturedFrames + 16, all_count);
        int first = 1;  // without an origin: everything above this function
        for (int i = 0; i < all_count; ++i) {
            if (origin != nullptr && all[i].pc == reinterpret_cast<uintptr_t>(origin)) {
                first = i;
                break;
            }
        }
        for (int i = first; i < all_count && count < kMaxCapturedFrames; ++i) frames[count++] = all[i];
    }
    // Capture may hold up to kMaxCapturedFrames, but the printed count has its own limit.
    if (count > kMaxTracebackFrames) count = kMaxTracebackFrames;

    // The switches are read again for each traceback, so a change to the environment applies to
    // the next one.
    const bool full_paths = switch_on(kFullSrcFileSpec);
    if (switch_on(kVerboseStackTrace)) {
        out += "Traceback symbolic or hex stack dump follows:\n\n";
        for (int i = 0; i < count; ++i) {
            FrameText t = describe(frames[i], full_paths);
            // A frame's return address is shown as the pc of the next outer frame, and the
            // outermost frame shows 0.
            uintptr_t caller = i + 1 < count ? frames[i + 1].pc : 0;
            out += printf_string("Frame # %u\n", static_cast<unsigned>(i));
            out += printf_string("  Image          : %s\n", t.image.c_str());
            out += printf_string("  Routine        : %s\n", t.routine.c_str());
            out += printf_string("  Source         : %s\n", t.source.c_str());
            out += printf_string("  Line           : %s\n", t.line.c_str());
            out += printf_string("  PC             : %016" PRIXPTR "\n", frames[i].pc);
            out += printf_string("  Image offset   : %08" PRIXPTR "\n", t.offset);
            out += printf_string("  Frame address  : %016" PRIXPTR "\n", frames[i].cfa);
            out += printf_string("  Return address : %016" PRIXPTR "\n\n", caller);
        }
        if (context != nullptr) append_register_dump(out, *context);
    } else {
        // The heading columns are 19, 10, 19, 12 and 19 characters wide. Rows use 17-character
        // fields plus two spaces to line up under them, and image or routine names longer than 17
        // characters are cut.
        out += printf_string("%-19.19s%-10.10s%-19.19s%-12.12s%-19.19s\n", "Image", "PC", "Routine", "Line", "Source");
        for (int i = 0; i < count; ++i) {
            FrameText t = describe(frames[i], full_paths);
            out += printf_string("%-17.17s  %8.8lX  %-17.17s  %10.10s  %s\n", t.image.c_str(),
                                 static_cast<unsigned long>(frames[i].pc), t.routine.c_str(), t.line.c_str(),
                                 t.source.c_str());
        }
    }
    // Set when the walk ended on an unwinder error, or when the fault's frame could not be found
    // among the walked frames.
    if (failed) out += "\nStack trace terminated abnormally.\n";
}

}  // namespace rv::diag
