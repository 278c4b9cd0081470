// The most heap memory a piece of code held at once beyond what was held before it, as
// AddressSanitizer's allocator counts it: how a test sees that a large file is not held twice.
// Without AddressSanitizer there is nothing to count with.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

namespace murek::test {

// The peak, in bytes, of the heap memory allocated and not yet freed while `run` ran, counted
// from its start on every thread; nothing when the build has no AddressSanitizer. One
// measurement at a time.
std::optional<std::size_t> HeapPeakDuring(const std::function<void()>& run);

}  // namespace murek::test
