// Which vector unit the pixel engines run on. SSE2 is the x86-64 floor; AVX2 is used when
// the processor running us has it; the portable path serves every other target and the
// tests that compare the paths with each other.
#pragma once

namespace murek {

enum class SimdPath {
  kAvx2,
  kSse2,
  kPortable,
};

// Every path, widest first, for the tests and benchmarks that compare them.
inline constexpr SimdPath kAllPaths[] = {SimdPath::kAvx2, SimdPath::kSse2, SimdPath::kPortable};

// The path's name as tests and benchmarks show it.
constexpr const char* PathName(SimdPath path) {
  switch (path) {
    case SimdPath::kAvx2:
      return "avx2";
    case SimdPath::kSse2:
      return "sse2";
    case SimdPath::kPortable:
      return "portable";
  }
  return "?";
}

// Whether this build and this processor can run `path`. The AVX2 kernels hand their tails
// to the SSE2 ones, so they are built only where SSE2 is.
inline bool PathAvailable(SimdPath path) {
  switch (path) {
    case SimdPath::kAvx2:
#if defined(__SSE2__)
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
    case SimdPath::kSse2:
#if defined(__SSE2__)
      return true;
#else
      return false;
#endif
    case SimdPath::kPortable:
      return true;
  }
  return false;
}

// The widest path available here, decided once.
inline SimdPath FastestPath() {
  static const SimdPath fastest = PathAvailable(SimdPath::kAvx2)   ? SimdPath::kAvx2
                                  : PathAvailable(SimdPath::kSse2) ? SimdPath::kSse2
                                                                   : SimdPath::kPortable;
  return fastest;
}

// The kernel of `path` among those of each path, or nullptr when this build or this
// processor cannot run it: a caller that names a path is comparing or measuring paths and must
// not be handed another one.
template <typename Kernel>
Kernel KernelOf(SimdPath path, Kernel avx2, Kernel sse2, Kernel portable) {
  if (!PathAvailable(path)) return nullptr;
  switch (path) {
    case SimdPath::kAvx2:
      return avx2;
    case SimdPath::kSse2:
      return sse2;
    case SimdPath::kPortable:
      return portable;
  }
  return nullptr;
}

}  // namespace murek
