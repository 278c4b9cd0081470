/*
 * Decodes a PNG held in memory into a new 24-bit picture through libpng, reading from a string
 * view through a custom read callback instead of a file. DecodePng checks the signature and
 * creates a PngReader, which owns the libpng structures. DecodePngInto then sets the jump point
 * that the error handler longjmps back to. ReadPng reads the header, refuses sizes the file cannot
 * hold, sets the output transforms and reads the rows straight into the picture's buffer. The
 * caller's picture is replaced only after all of this succeeds. The two loaders hand DecodePng to
 * LoadPictureFile, with or without a key.
 */
#include "media/QmUtG.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "media/picture_files.h"

namespace murek {
namespace {

constexpr std::size_t kSignatureSize = 8;

// The read cursor over the bytes, plus the text PngError saves for DecodePngInto to report.
struct PngSource {
  std::string_view bytes;
  std::size_t position = 0;
  std::string message;
};

// libpng's default error handler prints; ours keeps the text and jumps back to the decoder.
[[noreturn]] void PngError(png_structp png, png_const_charp message) {
  static_cast<PngSource*>(png_get_error_ptr(png))->message = message;
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep data, std::size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  // position only grows after this check passes, so the subtraction cannot wrap; png_error jumps
  // away, so a short read never reaches the copy.
  if (source->bytes.size() - source->position < length) png_error(png, "the file is cut short");
  std::memcpy(data, source->bytes.data() + source->position, length);
  source->position += length;
}

class PngReader {
 public:
  explicit PngReader(PngSource& source)
      : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, PngError, PngWarning)) {
    // Each structure is created only if the one before it was; Ready reports whether both exist.
    if (png_) info_ = png_create_info_struct(png_);
    if (info_) png_set_read_fn(png_, &source, PngRead);
  }
  ~PngReader() { png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  bool Ready() const { return png_ && info_; }
  png_structp Png() const { return png_; }
  png_infop Info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// Every format becomes 8-bit blue, green, red; gamma is never touched.
void SetTransforms(png_structp png, png_infop info) {
  const png_byte colorType = png_get_color_type(png, info);
  const png_byte bitDepth = png_get_bit_depth(png, info);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(png);
  }
  if (bitDepth == 16) png_set_scale_16(png);
  // Palette expansion turns a transparency chunk into alpha; that goes with the rest.
  png_set_strip_alpha(png);
  png_set_bgr(png);
  // Without this, png_read_image would not combine the passes of an interlaced file into whole
  // rows.
  png_set_interlace_handling(png);
  // Refreshes the info so the row size reflects the transforms, which ReadPng checks next.
  png_read_update_info(png, info);
}

// Deflate expands its input at most 1032 times, so a file too short for the pixels its
// header claims is refused before the picture is allocated.
bool CouldHoldPixels(png_structp png, png_infop info, std::size_t fileSize) {
  constexpr std::uint64_t kMaxDeflateRatio = 1032;
  const std::uint64_t bits = std::uint64_t{png_get_image_width(png, info)} *
                             png_get_image_height(png, info) * png_get_channels(png, info) *
                             png_get_bit_depth(png, info);
  // Uses the stored channels and depth, before any transform. For example, 100x100 RGB at 8 bits
  // is 30000 bytes: a 28-byte file allows 29 * 1032 = 29928 and is refused, while a 29-byte file
  // passes.
  return bits / 8 <= (fileSize + 1) * kMaxDeflateRatio;
}

// Only trivially destructible locals here: an error jumps over this frame.
bool ReadPng(png_structp png, png_infop info, std::size_t fileSize, Picture24& decoded,
             std::vector<png_bytep>& rows, std::string& reason) {
  // The signature was already checked, and the read cursor starts past it.
  png_set_sig_bytes(png, static_cast<int>(kSignatureSize));
  // A larger side makes png_read_info fail through PngError, landing at the setjmp.
  png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
  png_read_info(png, info);
  if (!CouldHoldPixels(png, info, fileSize)) {
    reason = "PNG file too short for its picture size";
    return false;
  }
  SetTransforms(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  // After the transforms, a row must be exactly three bytes per pixel; anything else is refused
  // before the picture is allocated.
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 3) {
    reason = "unexpected PNG output format";
    return false;
  }
  decoded = Picture24(static_cast<int>(width), static_cast<int>(height), kUninitialised);
  // Each row pointer aims into the picture's own buffer, so libpng writes the pixels in place.
  rows.resize(height);
  std::uint8_t* bits = decoded.Bits();
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = bits + decoded.Stride() * y;
  png_read_image(png, rows.data());
  return true;
}

bool DecodePngInto(PngReader& reader, PngSource& source, Picture24& decoded,
                   std::vector<png_bytep>& rows, std::string& reason) {
  // setjmp returns nonzero when PngError longjmps back here, with the text already stored in
  // source.message.
  if (setjmp(png_jmpbuf(reader.Png()))) {
    reason = "PNG: " + source.message;
    return false;
  }
  return ReadPng(reader.Png(), reader.Info(), source.bytes.size(), decoded, rows, reason);
}

}  // namespace

bool DecodePng(std::string_view bytes, Picture24& picture, std::string& reason) {
  if (bytes.size() < kSignatureSize ||
      png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, kSignatureSize) != 0) {
    reason = "not a PNG file";
    return false;
  }
  PngSource source{bytes, kSignatureSize, {}};
  PngReader reader(source);
  if (!reader.Ready()) {
    reason = "out of memory";
    return false;
  }
  // These live in this frame, which the jump never skips, so their destructors still run after a
  // failed decode.
  Picture24 decoded;
  std::vector<png_bytep> rows;
  if (!DecodePngInto(reader, source, decoded, rows, reason)) return false;
  picture = std::move(decoded);
  return true;
}

bool LoadPngToBitmap(const std::string& path, Picture24& picture, std::string& reason) {
  // nullopt means the file is read without unscrambling.
  return LoadPictureFile(path, std::nullopt, DecodePng, picture, reason);
}

bool LoadScrambledPngToBitmap(const std::string& path, Picture24& picture, int key,
                              std::string& reason) {
  return LoadPictureFile(path, key, DecodePng, picture, reason);
}

}  // namespace murek
