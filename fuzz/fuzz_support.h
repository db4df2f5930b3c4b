#pragma once
// What every fuzz target shares: an invariant that, once broken, ends the run
// so that the fuzzer keeps the input that broke it; and, under the address
// sanitizer, the most memory a step held.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

// The sanitizer's allocation hooks; absent (null) in a build without it.
extern "C" {
__attribute__((weak)) int
__sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, std::size_t),
                                          void (*free_hook)(const volatile void *));
__attribute__((weak)) std::size_t __sanitizer_get_allocated_size(const volatile void *p);
}

namespace venbrook::fuzz {

[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

inline void require(bool holds, const char *what)
{
    if (!holds)
        fail(what);
}

// Bytes allocated and not yet freed, and the most since the last reset.
class Allocations
{
public:
    // False where there is no sanitizer to count for us.
    static bool counted()
    {
        static const bool installed =
            __sanitizer_install_malloc_and_free_hooks && __sanitizer_get_allocated_size &&
            __sanitizer_install_malloc_and_free_hooks(&allocated, &freed) != 0;
        return installed;
    }
    static void resetPeak() { s_peak = s_live.load(); }
    static long long peakAbove(long long start) { return s_peak - start; }
    static long long live() { return s_live; }

private:
    static void allocated(const volatile void *, std::size_t size)
    {
        const long long now = s_live += (long long)size;
        long long peak = s_peak;
        while (now > peak && !s_peak.compare_exchange_weak(peak, now)) {
        }
    }
    static void freed(const volatile void *p)
    {
        if (p)
            s_live -= (long long)__sanitizer_get_allocated_size(p);
    }
    static inline std::atomic<long long> s_live{0};
    static inline std::atomic<long long> s_peak{0};
};

} // namespace venbrook::fuzz
