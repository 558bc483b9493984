/*
 * Decodes a binary component stream into a tree of ComponentRecord values. ReadComponentStream
 * checks the signature, reads the root record with its children recursively and then demands that
 * no bytes are left. Past the signature the reads share one cursor, pos_, and check the remaining
 * length before they touch the data. A failure throws, so a caller gets a complete tree or none.
 */
#include "gui/component_stream.h"

#include <cstdio>
#include <cstring>

#include "gui/gui_errors.h"

namespace gui {
namespace {

// Integers come in three widths and texts with a one-byte or a four-byte length. kTagNull is named
// here, but Value rejects it like an unknown tag.
constexpr std::uint8_t kTagNull = 0x00, kTagInt8 = 0x02, kTagInt16 = 0x03, kTagInt32 = 0x04,
                       kTagString = 0x06, kTagIdent = 0x07, kTagFalse = 0x08, kTagTrue = 0x09,
                       kTagLongString = 0x0C;

std::string Hex(std::uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

class StreamReader {
 public:
  explicit StreamReader(std::span<const std::uint8_t> data) : data_(data) {}

  // A record is a class name, a component name, properties up to a zero byte, then child records
  // up to another zero byte. The zero stands where the next name's length would be, so a property
  // name or a child's class name cannot be empty.
  ComponentRecord Record(int depth) {
    // The root is depth 0, so depth 8 is still read and depth 9 fails. This bounds the recursion
    // on the call stack.
    if (depth > kMaxRecordDepth)
      Fail("records nested deeper than " + std::to_string(kMaxRecordDepth));
    // A first byte of 0xF0 or more is taken as flags, not as a name length, so a class name can
    // have at most 239 bytes.
    if ((Peek() & 0xF0) == 0xF0) {
      Fail("record flags " + Hex(Peek()) + " (inherited or inline records) are not supported");
    }
    ComponentRecord record;
    record.class_name = ShortString("a class name");
    record.name = ShortString("a component name");
    while (Peek() != 0) {
      StoredProperty property;
      property.name = ShortString("a property name");
      property.value = Value(record.name, property.name);
      record.properties.push_back(std::move(property));
    }
    // Steps over the zero that ended the properties; the next Peek sees the first child or the
    // closing zero.
    ++pos_;
    while (Peek() != 0) record.children.push_back(Record(depth + 1));
    ++pos_;
    return record;
  }

  void Signature() {
    if (data_.size() < 4 || std::memcmp(data_.data(), "TPF0", 4) != 0) {
      throw EReadError("Stored window definition lacks the signature \"TPF0\"");
    }
    pos_ = 4;
  }

  void End() const {
    if (pos_ != data_.size()) {
      throw EReadError("Stored window definition has " + std::to_string(data_.size() - pos_) +
                       " bytes after its end at offset " + std::to_string(pos_));
    }
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw EReadError("Stored window definition damaged at offset " + std::to_string(pos_) + ": " +
                     what);
  }
  void Need(std::size_t count, const char* what) const {
    // Compares with the bytes left, because pos_ + count could wrap where size_t has 32 bits. pos_
    // never passes the end, so the subtraction cannot wrap.
    if (data_.size() - pos_ < count) Fail(std::string("data ends inside ") + what);
  }
  std::uint8_t Peek() const {
    Need(1, "a record");
    return data_[pos_];
  }
  std::uint8_t Byte(const char* what) {
    Need(1, what);
    return data_[pos_++];
  }
  std::string Bytes(std::size_t count, const char* what) {
    Need(count, what);
    std::string text(reinterpret_cast<const char*>(data_.data() + pos_), count);
    pos_ += count;
    return text;
  }
  std::uint32_t Unsigned(int bytes, const char* what) {
    Need(static_cast<std::size_t>(bytes), what);
    std::uint32_t value = 0;
    // The lowest byte is stored first, so the loop starts at the last one: bytes 34 12 (hex) give
    // 0x12, then 0x1234.
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | data_[pos_ + i];
    pos_ += static_cast<std::size_t>(bytes);
    return value;
  }
  // The argument is evaluated first, so pos_ is already past the length byte when Bytes reads the
  // 0 to 255 characters.
  std::string ShortString(const char* what) { return Bytes(Byte(what), what); }

  StoredValue Value(const std::string& component, const std::string& property) {
    const std::size_t tag_at = pos_;
    const std::uint8_t tag = Byte("a property value");
    StoredValue value;
    switch (tag) {
      case kTagInt8: {
        const auto byte = static_cast<std::int32_t>(Unsigned(1, "an integer"));
        // 0xFF becomes 255 - 256 = -1, while 0x7F stays 127.
        value.integer = byte >= 0x80 ? byte - 0x100 : byte;  // a signed byte
        return value;
      }
      case kTagInt16:
        // The narrowing cast restores the sign before the value widens again: 0xFFFE becomes -2.
        value.integer = static_cast<std::int16_t>(Unsigned(2, "an integer"));
        return value;
      case kTagInt32:
        value.integer = static_cast<std::int32_t>(Unsigned(4, "an integer"));
        return value;
      case kTagString:
        value.kind = StoredValue::Kind::Text;
        value.text = Bytes(Byte("a text"), "a text");
        return value;
      case kTagLongString:
        value.kind = StoredValue::Kind::Text;
        value.text = Bytes(Unsigned(4, "a text"), "a text");
        return value;
      case kTagIdent:
        value.kind = StoredValue::Kind::Identifier;
        value.text = ShortString("an identifier");
        return value;
      case kTagFalse:
      case kTagTrue:
        value.kind = StoredValue::Kind::Boolean;
        value.boolean = tag == kTagTrue;
        return value;
      case kTagNull:
      default:
        // Moves back so that the reported offset is that of the tag, not of the byte after it.
        pos_ = tag_at;
        Fail("value tag " + Hex(tag) + " of " + component + "." + property + " is not supported");
    }
  }

  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

}  // namespace

const char* StoredValue::KindName(Kind kind) {
  switch (kind) {
    case Kind::Integer:
      return "an integer";
    case Kind::Text:
      return "a text";
    case Kind::Identifier:
      return "an identifier";
    case Kind::Boolean:
      return "a truth value";
  }
  return "a value";
}

ComponentRecord ReadComponentStream(std::span<const std::uint8_t> data) {
  StreamReader reader(data);
  reader.Signature();
  ComponentRecord root = reader.Record(0);
  reader.End();
  return root;
}

}  // namespace gui
