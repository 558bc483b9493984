// The stored window definition reader: any byte stream is decoded and then built into the main
// window. Each is either accepted (and then decodes again, re-encoded, to the same records, and
// gives a window with every control field bound) or rejected with a reader's error that says
// what is wrong; no other outcome, no read outside the data.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/component_stream.h"
#include "gui/gui_errors.h"
#include "unit1.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "stored definition: %s\n", what.c_str());
  std::abort();
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// A plain encoder: integers always as int32, texts always as long strings, so a decode of its
// output also exercises the tags the real definition does not use.
void Put32(Bytes& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void PutShort(Bytes& out, const std::string& text) {
  out.push_back(static_cast<std::uint8_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}
void PutRecord(Bytes& out, const gui::ComponentRecord& record) {
  PutShort(out, record.class_name);
  PutShort(out, record.name);
  for (const gui::StoredProperty& property : record.properties) {
    PutShort(out, property.name);
    const gui::StoredValue& value = property.value;
    switch (value.kind) {
      case gui::StoredValue::Kind::Integer:
        out.push_back(0x04);
        Put32(out, static_cast<std::uint32_t>(value.integer));
        break;
      case gui::StoredValue::Kind::Text:
        out.push_back(0x0C);
        Put32(out, static_cast<std::uint32_t>(value.text.size()));
        out.insert(out.end(), value.text.begin(), value.text.end());
        break;
      case gui::StoredValue::Kind::Identifier:
        out.push_back(0x07);
        PutShort(out, value.text);
        break;
      case gui::StoredValue::Kind::Boolean:
        out.push_back(value.boolean ? 0x09 : 0x08);
        break;
    }
  }
  out.push_back(0);
  for (const gui::ComponentRecord& child : record.children) PutRecord(out, child);
  out.push_back(0);
}

bool Same(const gui::ComponentRecord& a, const gui::ComponentRecord& b) {
  if (a.class_name != b.class_name || a.name != b.name) return false;
  if (a.properties.size() != b.properties.size() || a.children.size() != b.children.size())
    return false;
  for (std::size_t i = 0; i < a.properties.size(); ++i) {
    const gui::StoredValue& x = a.properties[i].value;
    const gui::StoredValue& y = b.properties[i].value;
    if (a.properties[i].name != b.properties[i].name || x.kind != y.kind ||
        x.integer != y.integer || x.text != y.text || x.boolean != y.boolean)
      return false;
  }
  for (std::size_t i = 0; i < a.children.size(); ++i) {
    if (!Same(a.children[i], b.children[i])) return false;
  }
  return true;
}

int Depth(const gui::ComponentRecord& record) {
  int deepest = 0;
  for (const gui::ComponentRecord& child : record.children) {
    const int d = Depth(child);
    if (d > deepest) deepest = d;
  }
  return deepest + 1;
}

// The decoder alone; returns its error message, empty when it accepted the stream.
std::string Decode(std::span<const std::uint8_t> data) {
  gui::ComponentRecord root;
  try {
    root = gui::ReadComponentStream(data);
  } catch (const gui::EReadError& e) {
    const std::string message = e.Message();
    if (!StartsWith(message, "Stored window definition ") || message.size() < 40)
      Fail("unclear decoder error: " + message);
    return message;
  }
  if (Depth(root) > gui::kMaxRecordDepth + 1) Fail("records nested beyond the limit");
  Bytes again{'T', 'P', 'F', '0'};
  PutRecord(again, root);
  try {
    if (!Same(gui::ReadComponentStream(again), root)) Fail("re-encoded records differ");
  } catch (const gui::EReadError& e) {
    Fail("re-encoded records rejected: " + e.Message());
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the input's size, so that a read past its end is the sanitizer's finding.
  const Bytes bytes(data, data + size);
  const std::string decoder_error = Decode(bytes);

  TForm1 form;
  try {
    form.ConstructFrom(bytes);
  } catch (const gui::EReadError& e) {
    const std::string message = e.Message();
    if (!StartsWith(message, "Stored ")) Fail("unclear reader error: " + message);
    if (!decoder_error.empty() && message != decoder_error)
      Fail("the window reports '" + message + "', the decoder '" + decoder_error + "'");
    return 0;
  } catch (const gui::EClassNotFound& e) {
    const std::string message = e.Message();
    if (!StartsWith(message, "Class \"") || message.find("\" not found") == std::string::npos)
      Fail("unclear class error: " + message);
    if (!decoder_error.empty()) Fail("a stream the decoder rejects got as far as its classes");
    return 0;
  }
  if (!decoder_error.empty()) Fail("the window was built from a stream the decoder rejects");
  const gui::TControl* fields[] = {form.Button1, form.Edit1,  form.Image1,
                                   form.Label1,  form.Label2, form.Label3};
  for (const gui::TControl* field : fields) {
    if (!field || form.FindControl(field->Name()) != field) Fail("a control field is unbound");
  }
  return 0;
}
