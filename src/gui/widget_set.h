#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace picture {
class TBitmap;
}

namespace gui::ws {

// What a widget set (the toolkit underneath this layer) provides. Exactly one is linked into a
// build; the controls, the stored-definition reader and the error report are shared and speak
// to it only through these declarations. Texts are UTF-8; positions are pixels relative to the
// parent's client area (the screen for a window).

struct Bounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Bounds&) const = default;
};

struct Extent {
  int width = 0;
  int height = 0;
};

class NativeControl {
 public:
  virtual ~NativeControl() = default;
  virtual void SetBounds(const Bounds& bounds) = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual std::string Text() const = 0;
  // The size the control takes to fit its text in its font (labels, the edit's height).
  virtual Extent PreferredExtent() const = 0;
  virtual void SetFocus() = 0;
  virtual bool Focused() const = 0;
  // Marks the control for a repaint by the event loop; never paints at once.
  virtual void Invalidate() = 0;
};

class NativeWindow : public NativeControl {
 public:
  // Bounds of a window are those of its client area, in screen coordinates.
  virtual void Show() = 0;
  virtual void Close() = 0;
  // Keyboard focus order among the window's focusable controls.
  virtual void SetTabOrder(const std::vector<NativeControl*>& order) = 0;
};

// Starts the toolkit and gives the application the icon made from these PNG images.
void Initialize(const std::vector<std::pair<const unsigned char*, std::size_t>>& icon_pngs);
bool Initialized();
// Runs the event loop until Terminate.
void RunLoop();
void Terminate();
// Ends the toolkit; every window must be gone.
void Finalize();

// The running executable's path, for the application title.
std::string ExecutablePath();

std::unique_ptr<NativeWindow> CreateFormWindow(std::function<void()> on_close);
std::unique_ptr<NativeControl> CreateButton(NativeWindow& parent, std::function<void()> on_click);
std::unique_ptr<NativeControl> CreateEdit(NativeWindow& parent);
std::unique_ptr<NativeControl> CreateLabel(NativeWindow& parent);
// Paints `picture()` 1:1 at its top-left when it returns a bitmap, nothing otherwise.
std::unique_ptr<NativeControl> CreateImage(NativeWindow& parent,
                                           std::function<const picture::TBitmap*()> picture);

enum class DialogChoice { Ok, Cancel };
// The modal error box: error icon, `caption`, `text` broken into lines at each carriage return,
// shown as plain text, buttons "&OK" (default) then "Cancel". Escape and the close box answer
// Cancel.
DialogChoice ShowErrorBox(const std::string& caption, const std::string& text);

}  // namespace gui::ws
