// The sharing of a run's blocks between workers: whatever the workers' speeds and however often
// they take over parts of each other's ranges, every block is sampled exactly once, each worker
// goes through what it holds in order, and nothing is left when all have stopped.
#include "estimation/block_ranges.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace estimation {
namespace {

// What one worker did: the pieces it went through, each as its chunk ends in order.
struct Trace {
  std::vector<std::int64_t> starts;
  std::vector<std::vector<std::int64_t>> chunk_ends;
};

Trace Work(BlockRanges& ranges, int worker, std::vector<std::atomic<int>>& times_sampled,
           unsigned slowness) {
  Trace trace;
  std::mt19937 pause(worker);
  for (std::int64_t block; (block = ranges.Start(worker)) >= 0;) {
    trace.starts.push_back(block);
    trace.chunk_ends.emplace_back();
    for (std::int64_t end; (end = ranges.Claim(worker)) >= 0;) {
      for (std::int64_t b = block; b < end; ++b) ++times_sampled[static_cast<std::size_t>(b)];
      trace.chunk_ends.back().push_back(end);
      block = end;
      if (slowness != 0 && pause() % slowness == 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
    }
  }
  return trace;
}

void ExpectEachBlockOnce(const std::vector<std::atomic<int>>& times_sampled,
                         const std::string& where) {
  for (std::size_t b = 0; b < times_sampled.size(); ++b) {
    ASSERT_EQ(times_sampled[b].load(), 1) << where << ": block " << b;
  }
}

TEST(BlockRanges, UnevenWorkersSampleEveryBlockOnce) {
  struct Setup {
    std::int64_t blocks;
    int workers;
    std::int64_t min_piece, chunk;
  };
  const Setup setups[] = {{1, 1, 1, 1},        {1, 4, 1, 1},     {7, 3, 1, 2},
                          {1000, 7, 1, 3},     {1000, 7, 50, 8}, {100000, 15, 100, 64},
                          {99991, 16, 1, 256}, {5, 16, 1, 1}};
  for (const Setup& s : setups) {
    const std::string where = std::to_string(s.blocks) + " blocks, " + std::to_string(s.workers) +
                              " workers, pieces of " + std::to_string(s.min_piece) +
                              ", chunks of " + std::to_string(s.chunk);
    BlockRanges ranges;
    ranges.Divide(s.blocks, s.workers, s.min_piece, s.chunk);
    std::vector<std::atomic<int>> times_sampled(static_cast<std::size_t>(s.blocks));
    std::vector<Trace> traces(static_cast<std::size_t>(s.workers));
    std::vector<std::thread> threads;
    for (int w = 0; w < s.workers; ++w) {
      // Worker 0 pauses often, so that the others take over its range.
      threads.emplace_back([&, w] {
        traces[static_cast<std::size_t>(w)] = Work(ranges, w, times_sampled, w == 0 ? 2 : 97);
      });
    }
    for (auto& t : threads) t.join();
    ExpectEachBlockOnce(times_sampled, where);
    for (const Trace& trace : traces) {
      for (std::size_t piece = 0; piece < trace.starts.size(); ++piece) {
        std::int64_t at = trace.starts[piece];
        for (std::int64_t end : trace.chunk_ends[piece]) {
          EXPECT_GT(end, at) << where;
          EXPECT_LE(end - at, s.chunk) << where;
          at = end;
        }
      }
    }
  }
}

TEST(BlockRanges, AWorkerAloneTakesOverWhatPaysForItsJump) {
  // Workers 1 and 2 have not started yet and a jump is worth 10 blocks: worker 0 goes through
  // its own range, then again and again takes (left - 10) / 2 blocks off the top of the largest
  // range left, while that range holds 20 blocks or more.
  BlockRanges ranges;
  ranges.Divide(300, 3, 10, 1000);
  const std::pair<std::int64_t, std::int64_t> pieces[] = {{0, 100},   {155, 200}, {255, 300},
                                                          {132, 155}, {232, 255}, {121, 132},
                                                          {221, 232}, {115, 121}, {215, 221}};
  for (const auto& [start, end] : pieces) {
    EXPECT_EQ(ranges.Start(0), start);
    EXPECT_EQ(ranges.Claim(0), end);
    EXPECT_EQ(ranges.Claim(0), -1);
  }
  EXPECT_EQ(ranges.Start(0), -1);  // 15 blocks each: not worth a jump
  // The owners, when they come, find the rest.
  EXPECT_EQ(ranges.Start(1), 100);
  EXPECT_EQ(ranges.Claim(1), 115);
  EXPECT_EQ(ranges.Claim(1), -1);
  EXPECT_EQ(ranges.Start(2), 200);
  EXPECT_EQ(ranges.Claim(2), 215);
  EXPECT_EQ(ranges.Start(2), -1);
  EXPECT_EQ(ranges.Start(1), -1);
}

TEST(BlockRanges, AnAbandonedRangeIsTakenWhole) {
  // No thread could be had for workers 1 and 3: their ranges go to those that run, however
  // small, and nothing is left behind.
  for (const std::int64_t blocks : {4, 40, 4000}) {
    BlockRanges ranges;
    ranges.Divide(blocks, 4, 1000000, 16);
    ranges.Abandon(1);
    ranges.Abandon(3);
    std::vector<std::atomic<int>> times_sampled(static_cast<std::size_t>(blocks));
    std::thread other([&] { Work(ranges, 2, times_sampled, 0); });
    Work(ranges, 0, times_sampled, 0);
    other.join();
    ExpectEachBlockOnce(times_sampled, std::to_string(blocks) + " blocks");
  }
}

}  // namespace
}  // namespace estimation
