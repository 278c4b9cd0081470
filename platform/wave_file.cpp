/*
 * Writes the 44-byte RIFF/WAVE header, a 16-byte fmt chunk with format tag 1, then the samples
 * unchanged; `statedBytes` replaces only the two size fields. One 16-bit channel at 22050 Hz gives
 * block align 2 and byte rate 44100.
 */
#include "platform/wave_file.h"

#include "platform/little_endian.h"

namespace murek::platform {

std::string PcmWaveFile(int rate, int channels, int bits, std::string_view samples,
                        std::optional<std::uint32_t> statedBytes) {
  const std::uint32_t dataBytes = statedBytes.value_or(static_cast<std::uint32_t>(samples.size()));
  const auto frameBytes = static_cast<std::uint32_t>(channels * bits / 8);
  std::string wave = "RIFF";
  // 36 is the 44-byte header less the RIFF tag and this size field.
  AppendLittleEndian(wave, 36 + dataBytes, 4);
  wave += "WAVEfmt ";
  AppendLittleEndian(wave, 16, 4);
  AppendLittleEndian(wave, 1, 2);  // PCM
  AppendLittleEndian(wave, static_cast<std::uint32_t>(channels), 2);
  AppendLittleEndian(wave, static_cast<std::uint32_t>(rate), 4);
  AppendLittleEndian(wave, static_cast<std::uint32_t>(rate) * frameBytes, 4);
  AppendLittleEndian(wave, frameBytes, 2);
  AppendLittleEndian(wave, static_cast<std::uint32_t>(bits), 2);
  wave += "data";
  AppendLittleEndian(wave, dataBytes, 4);
  return wave += samples;
}

}  // namespace murek::platform
