// murekscramble IN OUT: writes OUT as the game's scrambled (or, given a scrambled file,
// plain) form of IN. Builds test fixtures and the sample game's scrambled files.
#include <cstdio>
#include <string>

#include "media/scramble.h"
#include "platform/atomic_file.h"
#include "platform/files.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: murekscramble IN OUT\n");
    return 2;
  }
  std::string bytes;
  std::string cause;
  if (murek::platform::ReadWholeFile(argv[1], bytes, &cause) != murek::platform::ReadStatus::Ok) {
    std::fprintf(stderr, "murekscramble: cannot read %s %s\n", argv[1], cause.c_str());
    return 1;
  }
  murek::Scramble(bytes, static_cast<std::uint8_t>(murek::kGameScrambleKey));
  try {
    murek::platform::WriteFileAtomic(argv[2], bytes);
  } catch (const murek::platform::FileError& e) {
    std::fprintf(stderr, "murekscramble: %s\n", e.what());
    return 1;
  }
  return 0;
}
