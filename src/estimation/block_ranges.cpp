/*
 * Keeps one half-open range of blocks per worker, each behind its own mutex. A worker calls Start
 * for a position, then Claim until it gives -1, then Start again, which goes through TakeOver to
 * refill the empty range from another's. No call holds two range mutexes at once, so workers
 * taking from each other cannot deadlock.
 */
#include "estimation/block_ranges.h"

#include <algorithm>

namespace estimation {

void BlockRanges::Divide(std::int64_t blocks, int workers, std::int64_t jump_blocks,
                         std::int64_t chunk_blocks) {
  workers_ = std::clamp(workers, 1, kMaxWorkers);
  jump_ = std::max<std::int64_t>(1, jump_blocks);
  // With a chunk of 0, Claim would never advance.
  chunk_ = std::max<std::int64_t>(1, chunk_blocks);
  for (int w = 0; w < workers_; ++w) {
    Range& range = ranges_[static_cast<std::size_t>(w)];
    // Neighbours share the same rounded bound, so no gap or overlap arises: 10 blocks for 3
    // workers give 0-3, 3-6 and 6-10.
    range.next = blocks * w / workers_;
    range.end = blocks * (w + 1) / workers_;
    range.abandoned = false;
  }
}

std::int64_t BlockRanges::Start(int worker) {
  {
    Range& own = ranges_[static_cast<std::size_t>(worker)];
    std::lock_guard lock(own.mutex);
    if (own.next < own.end) return own.next;
  }
  return TakeOver(worker);
}

std::int64_t BlockRanges::Claim(int worker) {
  Range& own = ranges_[static_cast<std::size_t>(worker)];
  std::lock_guard lock(own.mutex);
  if (own.next >= own.end) return -1;
  own.next = std::min(own.end, own.next + chunk_);
  return own.next;
}

void BlockRanges::Abandon(int worker) {
  Range& range = ranges_[static_cast<std::size_t>(worker)];
  std::lock_guard lock(range.mutex);
  range.abandoned = true;
}

std::int64_t BlockRanges::Own(int worker, std::int64_t from, std::int64_t to) {
  Range& own = ranges_[static_cast<std::size_t>(worker)];
  std::lock_guard lock(own.mutex);
  own.next = from;
  own.end = to;
  return from;
}

std::int64_t BlockRanges::TakeOver(int worker) {
  for (;;) {
    // The largest range left; an abandoned one is taken whole, whatever its size.
    int victim = -1;
    std::int64_t largest = 0;
    for (int w = 0; w < workers_; ++w) {
      if (w == worker) continue;
      Range& range = ranges_[static_cast<std::size_t>(w)];
      std::int64_t from = 0, to = 0;
      {
        std::lock_guard lock(range.mutex);
        const std::int64_t left = range.end - range.next;
        if (range.abandoned && left > 0) {
          from = range.next;
          to = range.end;
          // Emptied under the lock, so a second taker finds nothing here.
          range.next = range.end;
        } else if (left > largest) {
          largest = left;
          victim = w;
        }
      }
      if (to > from) return Own(worker, from, to);
    }
    // The taker spends a jump before it samples: it takes (left - jump) / 2 blocks, so that both
    // end together, and only from a range of two jumps' worth or more.
    if (victim < 0 || largest < 2 * jump_) return -1;
    std::int64_t from = 0, to = 0;
    {
      Range& range = ranges_[static_cast<std::size_t>(victim)];
      std::lock_guard lock(range.mutex);
      const std::int64_t left = range.end - range.next;
      // The lock was released after the scan, so the owner or another taker may have shrunk the
      // range since.
      if (left >= 2 * jump_) {
        // With 100 left and a jump of 20, the owner keeps 60 and the taker gets 40.
        from = range.next + (left + jump_) / 2;
        to = range.end;
        range.end = from;
      }
    }
    if (to > from) return Own(worker, from, to);
    // The range shrank meanwhile: look again.
  }
}

}  // namespace estimation
