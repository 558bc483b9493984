#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/extended.h"

namespace run {

// S = 2M/N and its text for the runs of a series, which share N and the separator: a series of
// small runs meets few values of M again and again, so each text is made once and kept (a small
// table by M, a later M in its place replacing it). Each worker has its own.
class EstimateTexts {
 public:
  EstimateTexts(std::int32_t n, std::optional<std::string> separator)
      : n_(n), separator_(std::move(separator)) {}
  // S for this M; raises what Estimate raises (EInvalidOp for N = 0).
  base::Extended Value(std::int32_t m) const;
  // Its text, exactly FloatToStr's.
  const std::string& Text(std::int32_t m);

 private:
  static constexpr std::size_t kSlots = 1024;
  struct Slot {
    std::int64_t m = -1;  // none yet
    std::string text;
  };
  std::int32_t n_;
  std::optional<std::string> separator_;
  std::array<Slot, kSlots> slots_;
};

}  // namespace run
