#pragma once

#include "estimation/sampling.h"

namespace estimation {

// The sampling loop of a run, as fast as the machine allows; its every effect (M, I, X, Y, the
// dots, the generator state) equals that of SampleReference.
void SamplePoints(RunVariables& v, DotField& dots);

}  // namespace estimation
