#include "support/heap_peak.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

// AddressSanitizer's allocator hooks: weak, so a build without it links with them null.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                              void (*onFree)(const volatile void*))
    __attribute__((weak));
std::size_t __sanitizer_get_allocated_size(const volatile void* pointer) __attribute__((weak));
}

namespace murek::test {
namespace {

std::atomic<bool> counting{false};
std::atomic<std::int64_t> held{0};
std::atomic<std::int64_t> peak{0};

void OnMalloc(const volatile void*, std::size_t size) {
  if (!counting.load(std::memory_order_relaxed)) return;
  const std::int64_t now =
      held.fetch_add(static_cast<std::int64_t>(size)) + static_cast<std::int64_t>(size);
  std::int64_t before = peak.load();
  while (now > before && !peak.compare_exchange_weak(before, now)) {
  }
}

void OnFree(const volatile void* pointer) {
  if (!counting.load(std::memory_order_relaxed) || pointer == nullptr) return;
  held.fetch_sub(static_cast<std::int64_t>(__sanitizer_get_allocated_size(pointer)));
}

}  // namespace

std::optional<std::size_t> HeapPeakDuring(const std::function<void()>& run) {
  if (__sanitizer_install_malloc_and_free_hooks == nullptr ||
      __sanitizer_get_allocated_size == nullptr) {
    return std::nullopt;
  }
  // Hooks cannot be taken out again: installed once, they count only while asked to.
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  if (!installed) return std::nullopt;
  held = 0;
  peak = 0;
  struct Counting {
    Counting() { counting = true; }
    ~Counting() { counting = false; }
  } during;
  run();
  return static_cast<std::size_t>(std::max<std::int64_t>(peak.load(), 0));
}

}  // namespace murek::test
