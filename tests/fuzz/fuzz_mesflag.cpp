// The seen flags: the runs of a fuzzed file applied over flags that are neither set nor clear.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/services/mesflag_file.h"
#include "require.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using murek::kMesFlagCount;
  using murek::fuzz::Require;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  constexpr std::uint8_t kUntouched = 2;
  murek::MesFlags flags;
  flags.fill(kUntouched);

  // The runs as the file states them; too many when they pass the last flag.
  std::size_t total = 0;
  for (std::size_t at = 0; at + 2 <= size; at += 2) total += data[at] | (data[at + 1] << 8);
  if (murek::DecodeMesFlags(bytes, flags) == murek::MesFlagDecode::TooMany) {
    Require(total > kMesFlagCount, "only runs past the last flag are refused");
    for (const std::uint8_t flag : flags) Require(flag == kUntouched, "a refusal changes no flag");
    return 0;
  }
  Require(total <= kMesFlagCount, "runs past the last flag are refused");
  Require(flags[0] == kUntouched, "flag 0 is no flag");
  std::size_t flag = 1;
  std::uint8_t value = 1;
  for (std::size_t at = 0; at + 2 <= size; at += 2, value = 1 - value) {
    for (std::size_t run = data[at] | (data[at + 1] << 8); run > 0; --run, ++flag) {
      Require(flags[flag] == value, "runs alternate set and clear, set first");
    }
  }
  for (; flag <= kMesFlagCount; ++flag) Require(flags[flag] == kUntouched, "no run, no change");

  // Flags the file did not reach count as clear; so stored, they come back the same.
  for (std::size_t n = 1; n <= kMesFlagCount; ++n) flags[n] = flags[n] == 1 ? 1 : 0;
  murek::MesFlags reread;
  reread.fill(kUntouched);
  Require(murek::DecodeMesFlags(murek::EncodeMesFlags(flags), reread) == murek::MesFlagDecode::Ok,
          "stored flags read");
  reread[0] = flags[0];
  Require(reread == flags, "stored flags read back as they were");
  return 0;
}
