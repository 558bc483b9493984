// The stored window definition as built, and the decoder against damaged streams.
#include "gui/component_stream.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "gui/gui_errors.h"
#include "stream_builder.h"

namespace gui {
namespace {

using testing_streams::Bytes;

// Decodes the stored window definition and compares it with a table held in test code, then feeds
// the decoder shortened and altered streams and checks the error text. The stored bytes come from
// the file at MCAREA_FORM1_BIN; the altered streams are encoded from the table. An unreadable file
// gives no bytes, which the 544-byte size check reports.
Bytes BuiltDefinition() {
  std::ifstream file(MCAREA_FORM1_BIN, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

// Success comes back as "(no error)", so a decode that wrongly succeeds shows up as a failed text
// comparison. Only EReadError is caught; another exception type escapes and fails the test.
std::string ReadError(const Bytes& bytes) {
  try {
    ReadComponentStream(bytes);
  } catch (const EReadError& e) {
    return e.Message();
  }
  return "(no error)";
}

// Encodes the decoded value again, because the table holds property values as raw bytes and
// ExpectRecord compares the two directly.
Bytes ValueOf(const StoredValue& value) {
  switch (value.kind) {
    case StoredValue::Kind::Integer:
      return testing_streams::Int(value.integer);
    case StoredValue::Kind::Text:
      return testing_streams::Text(value.text);
    case StoredValue::Kind::Identifier:
      return testing_streams::Ident(value.text);
    case StoredValue::Kind::Boolean:
      return testing_streams::Bool(value.boolean);
  }
  return {};
}

void ExpectRecord(const ComponentRecord& got, const testing_streams::Record& want) {
  EXPECT_EQ(got.class_name, want.class_name);
  EXPECT_EQ(got.name, want.name);
  // ASSERT, since the loop indexes got by want's size. It leaves only the current call, so after a
  // mismatch in one child the caller still compares the siblings.
  ASSERT_EQ(got.properties.size(), want.properties.size()) << want.name;
  for (std::size_t i = 0; i < want.properties.size(); ++i) {
    EXPECT_EQ(got.properties[i].name, want.properties[i].first) << want.name;
    EXPECT_EQ(ValueOf(got.properties[i].value), want.properties[i].second)
        << want.name << "." << want.properties[i].first;
  }
  ASSERT_EQ(got.children.size(), want.children.size()) << want.name;
  for (std::size_t i = 0; i < want.children.size(); ++i) {
    ExpectRecord(got.children[i], want.children[i]);
  }
}

TEST(StoredDefinition, IsThe544BytesOfTheTableAndDecodesToIt) {
  const Bytes built = BuiltDefinition();
  ASSERT_EQ(built.size(), 544u);
  EXPECT_EQ(built, testing_streams::Encode(testing_streams::Form1Table()));
  ExpectRecord(ReadComponentStream(built), testing_streams::Form1Table());
}

TEST(StoredDefinition, EveryTruncationIsAClearError) {
  const Bytes built = BuiltDefinition();
  for (std::size_t size = 0; size < built.size(); ++size) {
    const std::string message = ReadError(Bytes(built.begin(), built.begin() + size));
    EXPECT_NE(message, "(no error)") << size;
  }
  EXPECT_EQ(ReadError(Bytes(built.begin(), built.begin() + 100)),
            "Stored window definition damaged at offset 98: data ends inside a property name");
}

TEST(StoredDefinition, DamagedStreamsNameWhatIsWrong) {
  using namespace testing_streams;
  Record form = Form1Table();
  Bytes trailing = Encode(form);
  trailing.push_back(0);

  Bytes bad_signature = Encode(form);
  bad_signature[3] = '1';

  Record unknown_tag = form;
  // The tag comes after the signature (4 bytes) and, each with a length byte, "TForm1" (7),
  // "Form1" (6) and "Left" (5): 4 + 7 + 6 + 5 = 22, the offset in the expected message.
  unknown_tag.properties[0].second = {0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F};

  Record null_value = form;
  null_value.children[0].properties[1].second = {0x00};

  Bytes flags = Encode(form);
  flags.insert(flags.begin() + 4, 0xF1);

  Record huge_text = form;
  // The four length bytes, low byte first, read as 0xFFFFFFF0, far more than the stream holds.
  huge_text.properties[4].second = {0x0C, 0xF0, 0xFF, 0xFF, 0xFF, 'F'};

  Record deep = form;
  Record* inner = &deep.children[0];
  for (int depth = 0; depth < kMaxRecordDepth + 2; ++depth) {
    // Each vector gets a single push before inner moves on to the new element, so the pointer
    // stays valid.
    inner->children.push_back({"TButton", std::to_string(depth), {}, {}});
    inner = &inner->children.back();
  }

  const struct {
    const char* what;
    Bytes bytes;
    const char* message;
  } cases[] = {
      {"trailing byte", trailing,
       "Stored window definition has 1 bytes after its end at offset 544"},
      {"signature", bad_signature, "Stored window definition lacks the signature \"TPF0\""},
      {"extended float tag", Encode(unknown_tag),
       "Stored window definition damaged at offset 22: value tag 0x05 of Form1.Left is not "
       "supported"},
      {"null as a value", Encode(null_value), "value tag 0x00 of Button1.Height is not supported"},
      {"flags byte", flags, "record flags 0xF1 (inherited or inline records) are not supported"},
      {"text longer than the data", Encode(huge_text), "data ends inside a text"},
      {"nesting", Encode(deep), "records nested deeper than 8"},
  };
  // Matched as a substring, so a row may leave out the offset.
  for (const auto& c : cases) {
    EXPECT_NE(ReadError(c.bytes).find(c.message), std::string::npos)
        << c.what << ": " << ReadError(c.bytes);
  }
}

}  // namespace
}  // namespace gui
