/*
 * Computes S for a fixed N and keeps its texts in a table indexed by M modulo 1024.
 */
#include "run/estimate_texts.h"

#include "estimation/sampling.h"
#include "texts/number_texts.h"

namespace run {

base::Extended EstimateTexts::Value(std::int32_t m) const {
  return estimation::Estimate(m, n_);
}

const std::string& EstimateTexts::Text(std::int32_t m) {
  // M = 5 and M = 1029 share slot 5, so a returned reference shows its text only until the other
  // is asked for.
  Slot& slot = slots_[static_cast<std::uint32_t>(m) % kSlots];
  if (slot.m != m) {
    const base::Extended s = Value(m);
    slot.text = separator_ ? texts::FloatToStr(s, *separator_) : texts::FloatToStr(s);
    // Set last, so that an exception above leaves the slot's old M and text matching.
    slot.m = m;
  }
  return slot.text;
}

}  // namespace run
