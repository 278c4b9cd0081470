// jpeglib.h needs FILE and size_t declared first.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include <jpeglib.h>

#include "media/picture_files.h"
#include "picture_check.h"

namespace {

struct HeaderErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void HeaderErrorExit(j_common_ptr info) {
  std::longjmp(reinterpret_cast<HeaderErrors*>(info->err)->jump, 1);
}

void IgnoreMessage(j_common_ptr) {}

// Asks libjpeg itself, since it skips junk between markers in ways a scan of our own would
// not follow.
bool ClaimsTooMuch(std::string_view bytes) {
  HeaderErrors errors;
  jpeg_decompress_struct info{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = HeaderErrorExit;
  errors.manager.output_message = IgnoreMessage;
  jpeg_create_decompress(&info);
  bool tooMuch = false;
  if (setjmp(errors.jump) == 0) {
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    tooMuch = murek::fuzz::TooLargeToFuzz(info.image_width, info.image_height);
  }
  jpeg_destroy_decompress(&info);
  return tooMuch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (ClaimsTooMuch(bytes)) return 0;
  murek::fuzz::CheckDecoder(murek::DecodeJpeg, bytes);
  return 0;
}
