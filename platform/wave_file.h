// PCM wave files, as the sound layer's click, the sample game and the tests write them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace murek::platform {

// A PCM wave file (RIFF) of `samples`: little-endian frames of `channels` samples of `bits`
// bits at `rate` Hz. `statedBytes` is the data length the header claims, when it must differ
// from the real one (a file cut short).
std::string PcmWaveFile(int rate, int channels, int bits, std::string_view samples,
                        std::optional<std::uint32_t> statedBytes = std::nullopt);

}  // namespace murek::platform
