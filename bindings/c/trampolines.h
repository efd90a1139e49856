// Trampolines from the runtime's callback types (arguments by reference) to
// C function pointers (arguments by pointer). Each distinct C function gets
// one slot for the life of the process; a program names a fixed set of
// routines, so the pool is sized generously and a full pool is refused.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <utility>

namespace rv_c {

inline constexpr std::size_t kCallbackSlots = 256;

// CFn: the C pointer type; CppFn: the runtime's; Call::call(CFn, args...)
// makes the C call from the runtime's arguments.
template <typename CFn, typename CppFn, typename Call>
class callback_pool {
public:
    // The body of trampoline I.
    template <std::size_t I, typename... A>
    static void invoke(A&... args) {
        CFn fn = slots()[I].load(std::memory_order_acquire);
        if (fn) Call::call(fn, args...);
    }

    // The trampoline for `fn` (the same one for the same function); null
    // when every slot is taken. `maker(std::integral_constant<size_t, I>)`
    // gives trampoline I.
    template <typename Maker>
    static CppFn get(CFn fn, Maker maker) {
        static const std::array<CppFn, kCallbackSlots> trampolines =
            make(maker, std::make_index_sequence<kCallbackSlots>{});
        std::lock_guard<std::mutex> lock(mutex());
        auto& s = slots();
        for (std::size_t i = 0; i < kCallbackSlots; ++i) {
            CFn current = s[i].load(std::memory_order_relaxed);
            if (current == fn) return trampolines[i];
            if (!current) {
                s[i].store(fn, std::memory_order_release);
                return trampolines[i];
            }
        }
        return nullptr;
    }

private:
    static std::array<std::atomic<CFn>, kCallbackSlots>& slots() {
        static std::array<std::atomic<CFn>, kCallbackSlots> table{};
        return table;
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    template <typename Maker, std::size_t... I>
    static std::array<CppFn, kCallbackSlots> make(Maker maker, std::index_sequence<I...>) {
        return {maker(std::integral_constant<std::size_t, I>{})...};
    }
};

}  // namespace rv_c
