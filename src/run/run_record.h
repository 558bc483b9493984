#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/extended.h"

namespace run {

// What one estimation run did, filled in as it goes: a run that an error ends still tells how
// far it got, and what it did not reach stays empty.
struct RunRecord {
  std::string n_text;                 // the text read for N
  std::optional<std::int32_t> n;      // N, once that text converted
  std::int32_t m = 0;                 // M, the points counted
  std::optional<base::Extended> s;    // S = 2M / N, once computed
  std::optional<std::string> s_text;  // S as the caption shows it
  std::optional<std::uint32_t> seed;  // the seed read on re-seeding
  int workers = 1;                    // the threads that sampled (1 when none did)
  std::optional<int> cells_hit;       // the distinct cells that hold a dot, once sampled
  // The hits among the first n points for each checkpoint n asked for that lies in 1 .. N.
  std::vector<std::int64_t> checkpoint_hits;
};

}  // namespace run
