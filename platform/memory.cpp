#include "platform/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace murek::platform {

void MakePages(void* data, std::size_t size) {
  // Below this the faults cost less than the call.
  constexpr std::size_t kWorthIt = 64 * 1024;
  if (size < kWorthIt) return;
  static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t end = (begin + size) & ~(page - 1);
  if (end <= first) return;
  // Linux 5.14 and later; older kernels answer EINVAL and the pages come by faults.
  madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

}  // namespace murek::platform
