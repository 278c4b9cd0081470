#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace murek::platform {
namespace {

// The pages are made, never cleared: whatever range is given, aligned or not, every byte keeps
// its value, the bytes beside the range included.
TEST(MakePages, KeepsWhatTheBytesHold) {
  std::vector<std::uint8_t> buffer(3 << 20);
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<std::uint8_t>(i * 7 + 1);
  const std::vector<std::uint8_t> before = buffer;
  for (const auto& [offset, size] : std::vector<std::pair<std::size_t, std::size_t>>{
           {0, buffer.size()}, {1, 1 << 20}, {4095, (2 << 20) + 3}, {5, 100}, {0, 0}}) {
    MakePages(buffer.data() + offset, size);
    ASSERT_EQ(buffer, before) << offset << " " << size;
  }
}

}  // namespace
}  // namespace murek::platform
