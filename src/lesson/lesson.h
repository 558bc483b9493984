#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lesson {

// What the page's lesson panel asks about one run: the text of N as the window's edit box holds
// it, the run's seed, how many runs of a series (0: none) and how many frames of its dots
// appearing (0: none).
struct Question {
  std::string n_text;
  std::uint32_t seed = 0;
  std::int64_t repeats = 0;
  int frames = 0;
};

// The answer, made by the study alone: one JSON object (the run's report as mcarea-cli --json
// writes it, the trace file of --trace FILE.csv, the checkpoints of the chart, the series'
// standard output and --stats summary, the frames' N and S) and the pictures, each 200 x 200
// 0xRRGGBB pixels row by row: the run's hits in colour, then each frame's.
struct Answer {
  std::string json;
  std::vector<std::uint32_t> pixels;
};

// The most runs of a series (as mcarea-cli --repeat takes) and frames a question may ask for.
inline constexpr double kMostRepeats = 1000000;
inline constexpr double kMostFrames = 100;

// The pixels of one picture in Answer::pixels.
inline constexpr int kPictureSide = 200;

// Also a failed run is an answer (its report says why); only a study that could not start at
// all leaves the report's place null and says why in "error".
Answer Teach(const Question& question);

// The frames' points for a run of n points: about `frames` numbers rising evenly on a log scale
// from 1 to n, each once, n last. Empty for n < 1.
std::vector<std::int32_t> FramePoints(std::int32_t n, int frames);

}  // namespace lesson
