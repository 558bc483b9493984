// Building the main window from damaged definitions: each gives one clear error.
#include <gtest/gtest.h>

#include "gui/gui_errors.h"
#include "stream_builder.h"
#include "unit1.h"

namespace {

using testing_streams::Record;

// Builds the main window from encoded record trees and checks either the finished form or the
// error raised. The starting point is the undamaged table: built as it is, then with numbers at
// the edge of the accepted range, then with one defect per case. A failure is reported as
// exception class, colon and message, so the cases pin the type as well as the wording; a build
// that succeeds gives "(no error)", which matches none of them. Each build uses a fresh form, so
// nothing carries over between cases.
std::string BuildError(const Record& root) {
  TForm1 form;
  const testing_streams::Bytes bytes = testing_streams::Encode(root);
  try {
    form.ConstructFrom(bytes);
  } catch (const base::Exception& e) {
    return std::string(e.ClassName()) + ": " + e.Message();
  }
  return "(no error)";
}

TEST(FormReader, BuildsTheWindowAndBindsFieldsAndHandler) {
  TForm1 form;
  form.ConstructFrom(testing_streams::Encode(testing_streams::Form1Table()));
  ASSERT_EQ(form.Controls().size(), 6u);
  // Pointers are compared: the field must point to the very control the form finds by that name,
  // not to a second object like it.
  EXPECT_EQ(form.Button1, form.FindControl("Button1"));
  EXPECT_EQ(form.Edit1, form.FindControl("Edit1"));
  EXPECT_EQ(form.Image1, form.FindControl("Image1"));
  EXPECT_EQ(form.Label3, form.FindControl("Label3"));
  EXPECT_TRUE(form.Button1->OnClick);
  EXPECT_EQ(form.Caption(), "Form1");
  // Of the six controls only these two are in the tab order, Button1 first.
  EXPECT_EQ(form.TabOrderList(), (std::vector<gui::TControl*>{form.Button1, form.Edit1}));
}

TEST(FormReader, PositionsAndSizesAtTheirBoundsAreAccepted) {
  using namespace testing_streams;
  Record root = Form1Table();
  // Properties and children are addressed by position, so these indexes hold only while Form1Table
  // keeps its order.
  root.properties[0].second = Int(-32768);             // Form1.Left
  root.children[1].properties[1].second = Int(1);      // Image1.Height
  root.children[1].properties[3].second = Int(32767);  // Image1.Width
  root.children[3].properties[2].second = Int(32767);  // Edit1.Top
  TForm1 form;
  form.ConstructFrom(Encode(root));
  EXPECT_EQ(form.Left(), -32768);
  EXPECT_EQ(form.Image1->Width(), 32767);
  EXPECT_EQ(form.Image1->Height(), 1);
  EXPECT_EQ(form.Edit1->Top(), 32767);
}

TEST(FormReader, DamagedDefinitionsAreRejected) {
  using namespace testing_streams;
  const Record table = Form1Table();
  // Works on a copy, so the shared table stays intact and each row differs from it by its own
  // change alone.
  auto edit = [&](auto change) {
    Record copy = table;
    change(copy);
    return copy;
  };
  const struct {
    Record root;
    const char* error;
  } cases[] = {
      {edit([](Record& r) { r.children[2].class_name = "TMemo"; }),
       "EClassNotFound: Class \"TMemo\" not found"},
      {edit([](Record& r) {
         r.children[0].properties.push_back({"Colour", Int(0)});
       }),
       "EReadError: Stored definition sets the unknown property Button1.Colour of class TButton"},
      {edit([](Record& r) {
         // Int(2) is a well-formed value; the property is refused because TImage does not know it.
         r.children[1].properties.push_back({"TabOrder", Int(2)});
       }),
       "EReadError: Stored definition sets the unknown property Image1.TabOrder of class TImage"},
      {edit([](Record& r) { r.children[0].properties[5].second = Ident("Button1Clik"); }),
       "EReadError: Stored event Button1.OnClick names the method \"Button1Clik\", which TForm1 "
       "does not publish"},
      {edit([](Record& r) { r.children[0].properties[4].second = Int(1); }),
       "EReadError: Stored property Button1.Caption needs a text, not an integer"},
      {edit([](Record& r) { r.children[1].class_name = "TLabel"; }),
       "EReadError: Stored control Image1 is a TLabel, but the field TForm1.Image1 is not"},
      {edit([](Record& r) { r.children.pop_back(); }),
       "EReadError: Stored window definition has no control for the field TForm1.Label3"},
      {edit([](Record& r) { r.children[2].name = "Button1"; }),
       "EReadError: Stored definition holds a second component named \"Button1\""},
      {edit([](Record& r) { r.class_name = "TForm2"; }),
       "EReadError: Stored window definition is for class TForm2, not TForm1"},
      {edit([](Record& r) { r.children[0].children.push_back(r.children[1]); }),
       "EReadError: Stored control Button1 (TButton) cannot hold other controls"},
      // Positions and sizes far outside any screen, which no widget set could draw.
      {edit([](Record& r) { r.children[1].properties[3].second = Int(100000000); }),
       "EReadError: Stored property Image1.Width is 100000000, outside 0 .. 32767"},
      {edit([](Record& r) { r.properties[3].second = Int(2147483647); }),
       "EReadError: Stored property Form1.Width is 2147483647, outside 0 .. 32767"},
      {edit([](Record& r) { r.properties[5].second = Int(-1); }),
       "EReadError: Stored property Form1.ClientHeight is -1, outside 0 .. 32767"},
      {edit([](Record& r) { r.children[5].properties[0].second = Int(-32769); }),
       "EReadError: Stored property Label3.Left is -32769, outside -32768 .. 32767"},
      {edit([](Record& r) { r.children[0].properties[2].second = Int(32768); }),
       "EReadError: Stored property Button1.Top is 32768, outside -32768 .. 32767"},
  };
  // The whole text must match, not just a part. Some range rows lie one step past values accepted
  // in the test above: 32767 passes for Edit1.Top while 32768 is refused for Button1.Top, and
  // -32768 passes for Form1.Left while -32769 is refused for Label3.Left.
  for (const auto& c : cases) EXPECT_EQ(BuildError(c.root), c.error);
}

}  // namespace
