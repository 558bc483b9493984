#include "estimation/sampling_engine.h"

namespace estimation {

void SamplePoints(RunVariables& v, DotField& dots) { SampleReference(v, dots); }

}  // namespace estimation
