#pragma once

#include "estimation/sampling.h"
#include "estimation/sampling_kernels.h"

namespace estimation {

// How the engine splits a run. The defaults suit the run: every core, the fastest kernel.
struct EngineOptions {
  int threads = 0;  // 0: as many as the machine has cores
  KernelKind kernel = KernelKind::kAuto;
  // Taking over part of another worker's range costs a jump (about a millisecond), so no part
  // smaller than this is split off, and a run has no more workers than it has such parts.
  std::int64_t min_slice_points = std::int64_t{1} << 21;
};

void SetEngineOptions(const EngineOptions& options);
EngineOptions CurrentEngineOptions();
void SetEngineThreads(int threads);
int AvailableCores();

// The sampling loop of a run, as fast as the machine allows; its every effect (M, I, X, Y, the
// dots, the generator state) equals that of SampleReference. Returns the worker threads it
// used (1 when it drew nothing).
int SamplePoints(RunVariables& v, DotField& dots);
int SamplePoints(RunVariables& v, DotField& dots, const EngineOptions& options);

}  // namespace estimation
