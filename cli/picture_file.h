#pragma once

#include <string>

#include "picture/bitmap.h"

namespace cli {

enum class PictureFormat { kUnknown, kPng, kPpm };

// The format a file name asks for, by its extension (case ignored).
PictureFormat FormatForFile(const std::string& path);

// Writes the bitmap as 8-bit RGB; returns an empty string on success, else what went wrong.
std::string WritePicture(const picture::TBitmap& bitmap, const std::string& path);

}  // namespace cli
