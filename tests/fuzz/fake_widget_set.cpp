// A widget set that keeps its controls' state in memory and shows nothing, so the window class
// layer and the stored-definition reader run under the fuzzer without a toolkit or a display.
#include <string>

#include "gui/embedded_resources.h"
#include "gui/widget_set.h"

namespace gui::ws {
namespace {

// Serves as the window and as every control alike, since a NativeWindow can also be returned as a
// NativeControl. Setters just store their value; nothing is drawn or reported back.
class MemoryControl : public NativeWindow {
 public:
  void SetBounds(const Bounds& bounds) override { bounds_ = bounds; }
  void SetText(const std::string& text) override { text_ = text; }
  std::string Text() const override { return text_; }
  // Seven units per byte of text, with no font to measure: "Edit1" gives 35 by 16, an empty text 0
  // by 16.
  Extent PreferredExtent() const override { return {static_cast<int>(text_.size()) * 7, 16}; }
  // Focus is kept per control and never taken back, so several controls can report it at once.
  void SetFocus() override { focused_ = true; }
  bool Focused() const override { return focused_; }
  void Invalidate() override {}
  void Show() override {}
  void Close() override {}
  void SetTabOrder(const std::vector<NativeControl*>& order) override { tab_order_ = order; }

 private:
  Bounds bounds_;
  std::string text_;
  bool focused_ = false;
  std::vector<NativeControl*> tab_order_;
};

}  // namespace

void Initialize(const std::vector<std::pair<const unsigned char*, std::size_t>>&) {}
// Stays false even after Initialize, which keeps no state.
bool Initialized() {
  return false;
}
void RunLoop() {}
void Terminate() {}
void Finalize() {}
std::string ExecutablePath() {
  return "/fuzz/mcarea";
}

// The callback is dropped here and in the control factories below, so no control ever calls back
// into the window layer.
std::unique_ptr<NativeWindow> CreateFormWindow(std::function<void()>) {
  return std::make_unique<MemoryControl>();
}
std::unique_ptr<NativeControl> CreateButton(NativeWindow&, std::function<void()>) {
  return std::make_unique<MemoryControl>();
}
std::unique_ptr<NativeControl> CreateEdit(NativeWindow&) {
  return std::make_unique<MemoryControl>();
}
std::unique_ptr<NativeControl> CreateLabel(NativeWindow&) {
  return std::make_unique<MemoryControl>();
}
std::unique_ptr<NativeControl> CreateImage(NativeWindow&,
                                           std::function<const picture::TBitmap*()>) {
  return std::make_unique<MemoryControl>();
}
// Answers at once, so an error box cannot hold up a run.
DialogChoice ShowErrorBox(const std::string&, const std::string&) {
  return DialogChoice::Ok;
}

}  // namespace gui::ws

namespace gui {
std::span<const EmbeddedResource> EmbeddedResources() {
  return {};
}
}  // namespace gui
