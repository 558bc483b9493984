#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gui {

// A stored property value, after its type tag has been read.
struct StoredValue {
  enum class Kind { Integer, Text, Identifier, Boolean };
  Kind kind = Kind::Integer;
  std::int32_t integer = 0;
  std::string text;  // Text (UTF-8) and Identifier
  bool boolean = false;

  static const char* KindName(Kind kind);
};

struct StoredProperty {
  std::string name;
  StoredValue value;
};

// One component record of a stored window definition, with its nested records.
struct ComponentRecord {
  std::string class_name;
  std::string name;
  std::vector<StoredProperty> properties;
  std::vector<ComponentRecord> children;
};

// The records stored nest no deeper than this (the window and its controls need two).
inline constexpr int kMaxRecordDepth = 8;

// Decodes a whole binary component stream ("TPF0", one record, nothing after it). Throws
// EReadError naming the offset and what was wrong; never reads outside `data`.
ComponentRecord ReadComponentStream(std::span<const std::uint8_t> data);

}  // namespace gui
