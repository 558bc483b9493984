/*
 * Builds a component stream in memory as a flat byte vector. Property values are encoded first, by
 * Int, Text, Ident or Bool, each yielding a tag byte and its body. They are then stored in a
 * Record tree, which Encode walks depth first behind a signature. Since values are raw bytes, a
 * test can swap in malformed ones without touching the writer.
 */
#pragma once

// A small writer of component streams for tests: the window's table as records, and the bytes
// of any record tree (so damaged variants are one edit away from the real definition).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testing_streams {

using Bytes = std::vector<std::uint8_t>;

// Each property's second part is already encoded, tag included, and is copied out unchanged. Order
// is kept and duplicate names are not merged.
struct Record {
  std::string class_name;
  std::string name;
  std::vector<std::pair<std::string, Bytes>> properties;
  std::vector<Record> children;
};

// The two arguments must be different vectors: push_back may reallocate the one being iterated.
inline void Append(Bytes& to, const Bytes& more) {
  for (std::uint8_t byte : more) to.push_back(byte);
}

// The length prefix is one byte and counts bytes, not letters, so text must stay within 255 bytes.
// Button1's four-letter caption takes 8 bytes in UTF-8.
inline Bytes ShortString(const std::string& text) {
  Bytes bytes;
  bytes.push_back(static_cast<std::uint8_t>(text.size()));
  for (char c : text) bytes.push_back(static_cast<std::uint8_t>(c));
  return bytes;
}

inline Bytes Tagged(std::uint8_t tag, const Bytes& body) {
  Bytes bytes;
  bytes.push_back(tag);
  Append(bytes, body);
  return bytes;
}

inline Bytes Int(std::int32_t value) {
  // The smallest signed size that holds the value wins: 113 gives 02 71, but 238 is above 127 and
  // gives 03 EE 00.
  const int size = value >= -128 && value <= 127 ? 1 : value >= -32768 && value <= 32767 ? 2 : 4;
  Bytes body;
  for (int i = 0; i < size; ++i) {
    // Low byte first; the unsigned cast makes the shift work on a negative value's two's
    // complement bits.
    body.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
  }
  return Tagged(static_cast<std::uint8_t>(size == 1 ? 0x02 : size == 2 ? 0x03 : 0x04), body);
}

inline Bytes Text(const std::string& text) {
  return Tagged(0x06, ShortString(text));
}
inline Bytes Ident(const std::string& name) {
  return Tagged(0x07, ShortString(name));
}
// The tag alone carries the value, so the body is empty.
inline Bytes Bool(bool value) {
  return Tagged(value ? 0x09 : 0x08, {});
}

inline Bytes EncodeRecord(const Record& record) {
  Bytes bytes = ShortString(record.class_name);
  Append(bytes, ShortString(record.name));
  for (const auto& [name, value] : record.properties) {
    Append(bytes, ShortString(name));
    Append(bytes, value);
  }
  // Zero ends the property list. An empty name would also begin with a zero length byte, so
  // property and child class names must not be empty.
  bytes.push_back(0);
  for (const Record& child : record.children) Append(bytes, EncodeRecord(child));
  // Ends the child list, so a record without children closes with two zeros.
  bytes.push_back(0);
  return bytes;
}

inline Bytes Encode(const Record& root) {
  Bytes bytes;
  // Written once, for the root only, and without a length byte.
  for (char c : std::string("TPF0")) bytes.push_back(static_cast<std::uint8_t>(c));
  Append(bytes, EncodeRecord(root));
  return bytes;
}

// The main window exactly as its definition table lists it.
inline Record Form1Table() {
  return {"TForm1",
          "Form1",
          {{"Left", Int(238)},
           {"Height", Int(304)},
           {"Top", Int(161)},
           {"Width", Int(399)},
           {"Caption", Text("Form1")},
           {"ClientHeight", Int(304)},
           {"ClientWidth", Int(399)},
           {"GUIVersion", Text("0.9.30")}},
          {{"TButton",
            "Button1",
            {{"Left", Int(48)},
             {"Height", Int(30)},
             {"Top", Int(232)},
             {"Width", Int(113)},
             {"Caption", Text("\xD0\x9F\xD1\x83\xD1\x81\xD0\xBA")},
             {"OnClick", Ident("Button1Click")},
             {"TabOrder", Int(0)}},
            {}},
           {"TImage",
            "Image1",
            {{"Left", Int(16)}, {"Height", Int(200)}, {"Top", Int(8)}, {"Width", Int(200)}},
            {}},
           {"TLabel",
            "Label1",
            {{"Left", Int(229)},
             {"Height", Int(16)},
             {"Top", Int(12)},
             {"Width", Int(21)},
             {"Caption", Text("N= ")},
             {"ParentColor", Bool(false)}},
            {}},
           {"TEdit",
            "Edit1",
            {{"Left", Int(265)},
             {"Height", Int(23)},
             {"Top", Int(8)},
             {"Width", Int(90)},
             {"TabOrder", Int(1)}},
            {}},
           {"TLabel",
            "Label2",
            {{"Left", Int(232)},
             {"Height", Int(16)},
             {"Top", Int(68)},
             {"Width", Int(18)},
             {"Caption", Text("S= ")},
             {"ParentColor", Bool(false)}},
            {}},
           {"TLabel",
            "Label3",
            {{"Left", Int(285)},
             {"Height", Int(16)},
             {"Top", Int(68)},
             {"Width", Int(35)},
             {"Caption", Text("Label3")},
             {"ParentColor", Bool(false)}},
            {}}}};
}

}  // namespace testing_streams
