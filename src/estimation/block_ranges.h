#pragma once

#include <array>
#include <cstdint>
#include <mutex>

namespace estimation {

// A run's generator blocks 0 .. blocks-1, shared out between its workers so that none idles while
// work is left. Each worker starts with an equal contiguous range and works through it from the
// front, chunk by chunk, without a jump; one whose range is used up takes over the upper part of
// the largest range left (one jump), sized so that both finish together when the jump costs
// about jump_blocks blocks' worth of time, and only while the range holds at least two jumps'
// worth. The ranges even out where workers run at uneven speeds or start late. Ranges never
// overlap and together cover every block exactly once.
class BlockRanges {
 public:
  static constexpr int kMaxWorkers = 256;

  // Lays the blocks out for the workers (at most kMaxWorkers), before any of them starts.
  void Divide(std::int64_t blocks, int workers, std::int64_t jump_blocks,
              std::int64_t chunk_blocks);

  // The worker's next block: where its own range goes on, or where the range it has just taken
  // over begins. -1: nothing is left that it could take. Only the worker itself calls this.
  std::int64_t Start(int worker);
  // Claims the next chunk of the worker's range, which begins where the last one ended (or at
  // Start), and returns the chunk's end; -1 when the range is used up.
  std::int64_t Claim(int worker);
  // The worker will never run (no thread could be had for it): any other may take its whole range.
  void Abandon(int worker);

 private:
  struct alignas(64) Range {
    std::mutex mutex;
    std::int64_t next = 0;  // the first block nobody has claimed yet
    std::int64_t end = 0;
    bool abandoned = false;
  };
  std::int64_t TakeOver(int worker);
  // Makes blocks from .. to-1, taken from another range, the worker's own; returns from.
  std::int64_t Own(int worker, std::int64_t from, std::int64_t to);

  int workers_ = 1;
  std::int64_t jump_ = 1, chunk_ = 1;
  std::array<Range, kMaxWorkers> ranges_;  // no allocation: a run may not fail half-way
};

}  // namespace estimation
