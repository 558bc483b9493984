/*
 * Encodes a bitmap wholly in memory as PNG, PPM or PBM and hands the finished bytes to an atomic
 * file write. The extension picks the encoder; an unknown extension, or a coloured picture for
 * PBM, is refused before the file is touched. PNG and PBM share the bit-row packer with opposite
 * polarity, and PNG and PPM share the RGB writer.
 */
#include "cli/picture_file.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "cli/file_names.h"
#include "picture/drawing_surface.h"
#include "platform/atomic_file.h"

namespace cli {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Most significant byte first, as PNG wants its numbers: 258 becomes 0, 0, 1, 2.
void PutBig32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The length counts the data alone, while the checksum covers the type and the data; so start is
// taken after the length is written. The type must have four characters.
void PutChunk(Bytes& out, const char* type, const Bytes& data) {
  PutBig32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const std::uint32_t crc =
      crc32(crc32(0, nullptr, 0), out.data() + start, static_cast<uInt>(out.size() - start));
  PutBig32(out, crc);
}

void PutRgb(Bytes& out, std::uint32_t color) {
  out.push_back(static_cast<std::uint8_t>(color >> 16));
  out.push_back(static_cast<std::uint8_t>(color >> 8));
  out.push_back(static_cast<std::uint8_t>(color));
}

// Compares whole pixel values, so a grey one step off black already makes the picture coloured. A
// picture without pixels counts as black and white.
bool BlackAndWhite(const picture::TBitmap& bitmap) {
  return std::all_of(bitmap.Pixels().begin(), bitmap.Pixels().end(),
                     [](std::uint32_t c) { return c == picture::kBlack || c == picture::kWhite; });
}

// One row of a black-and-white picture at one bit per pixel, the leftmost in the top bit and the
// row padded to whole bytes with zero bits.
void PutBitRow(Bytes& out, const picture::TBitmap& bitmap, int y, bool black_is_one) {
  for (int x0 = 0; x0 < bitmap.Width(); x0 += 8) {
    std::uint8_t byte = 0;
    for (int bit = 0; bit < 8; ++bit) {
      const int x = x0 + bit;
      const bool black = x < bitmap.Width() && bitmap.Pixel(x, y) == picture::kBlack;
      // The width is tested again because black is false past the right edge, which would equal
      // black_is_one for PNG and set the padding bits. At width 10 the second byte carries two
      // pixels and six zero bits.
      const bool one = x < bitmap.Width() && black == black_is_one;
      if (one) byte |= static_cast<std::uint8_t>(0x80u >> bit);
    }
    out.push_back(byte);
  }
}

Bytes Deflate(const Bytes& raw) {
  // Room for the worst case, so compress2 cannot run out of output space; it then sets size to the
  // length really used.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) {
    throw std::bad_alloc();  // zlib fails only for want of memory here
  }
  out.resize(size);
  return out;
}

// Black and white as 1-bit greyscale (0 black, 1 white); any other picture as 8-bit RGB.
Bytes EncodePng(const picture::TBitmap& bitmap) {
  const bool two_colours = BlackAndWhite(bitmap);
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBig32(header, static_cast<std::uint32_t>(bitmap.Width()));
  PutBig32(header, static_cast<std::uint32_t>(bitmap.Height()));
  const std::uint8_t depth = two_colours ? 1 : 8, colour_type = two_colours ? 0 : 2;
  header.insert(header.end(), {depth, colour_type, 0, 0, 0});  // no interlace
  PutChunk(out, "IHDR", header);
  Bytes raw;
  for (int y = 0; y < bitmap.Height(); ++y) {
    // PNG expects this byte before every row, also when no filter is used; without it the decoder
    // would take pixel data for a filter type.
    raw.push_back(0);  // filter: none
    if (two_colours) {
      PutBitRow(raw, bitmap, y, false);
    } else {
      for (int x = 0; x < bitmap.Width(); ++x) PutRgb(raw, bitmap.Pixel(x, y));
    }
  }
  PutChunk(out, "IDAT", Deflate(raw));
  PutChunk(out, "IEND", {});
  return out;
}

Bytes EncodePpm(const picture::TBitmap& bitmap) {
  const std::string header =
      "P6\n" + std::to_string(bitmap.Width()) + " " + std::to_string(bitmap.Height()) + "\n255\n";
  Bytes out(header.begin(), header.end());
  // PPM rows have no padding or separators, so the pixels go out in one pass; this relies on
  // Pixels() running row by row from the top.
  for (std::uint32_t color : bitmap.Pixels()) PutRgb(out, color);
  return out;
}

// The binary bitmap form (P4): 1 is black.
Bytes EncodePbm(const picture::TBitmap& bitmap) {
  const std::string header =
      "P4\n" + std::to_string(bitmap.Width()) + " " + std::to_string(bitmap.Height()) + "\n";
  Bytes out(header.begin(), header.end());
  for (int y = 0; y < bitmap.Height(); ++y) PutBitRow(out, bitmap, y, true);
  return out;
}

}  // namespace

PictureFormat FormatForFile(const std::string& path) {
  const std::string ext = LowerExtension(path);
  if (ext == "png") return PictureFormat::kPng;
  if (ext == "ppm") return PictureFormat::kPpm;
  if (ext == "pbm") return PictureFormat::kPbm;
  return PictureFormat::kUnknown;
}

base::Status WritePicture(const picture::TBitmap& bitmap, const std::string& path) {
  Bytes data;
  switch (FormatForFile(path)) {
    case PictureFormat::kPng:
      data = EncodePng(bitmap);
      break;
    case PictureFormat::kPpm:
      data = EncodePpm(bitmap);
      break;
    case PictureFormat::kPbm:
      // Checked before encoding, since PutBitRow would silently turn every colour other than black
      // into white.
      if (!BlackAndWhite(bitmap)) return base::Error{"", "a .pbm file holds black and white only"};
      data = EncodePbm(bitmap);
      break;
    case PictureFormat::kUnknown:
      return base::Error{"", "unknown picture format (use .png, .ppm or .pbm)"};
  }
  return platform::WriteFileAtomically(path, data);
}

}  // namespace cli
