#pragma once

#include <string>

#include "base/result.h"
#include "picture/bitmap.h"

namespace cli {

enum class PictureFormat { kUnknown, kPng, kPpm, kPbm };

// The format a file name asks for, by its extension (case ignored).
PictureFormat FormatForFile(const std::string& path);

// Writes the bitmap in the format its extension names, in place of any old file only once it is
// whole: PNG (compressed; 1-bit greyscale for a black-and-white picture, else 8-bit RGB), PPM
// (8-bit RGB) or PBM (black and white). Fails with the reason.
base::Status WritePicture(const picture::TBitmap& bitmap, const std::string& path);

}  // namespace cli
