#pragma once

#include <memory>
#include <string>
#include <utility>

#include "picture/image_picture.h"
#include "run/estimation_run.h"

namespace study {

// The window's side of the run, without a window: the same picture control state and the typed
// text. The caption is not kept: the run's record holds the text of S.
class BatchWindow : public run::RunWindow {
 public:
  explicit BatchWindow(std::string n_text) : n_text_(std::move(n_text)) {}
  picture::DrawingSurface& Canvas() override { return picture_.Canvas(); }
  std::string EditText() override { return n_text_; }
  void SetResultText(const std::string&) override {}

  const picture::TBitmap* Bitmap() const { return picture_.Bitmap(); }
  // The picture the run left, given up by the window (null when the run never drew).
  std::unique_ptr<picture::TBitmap> TakeBitmap() { return picture_.TakeBitmap(); }

 private:
  picture::ImagePicture picture_{200, 200};
  std::string n_text_;
};

}  // namespace study
