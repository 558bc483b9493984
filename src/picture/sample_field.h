#pragma once

#include "picture/drawing_surface.h"

namespace picture {

// The sample field as a run draws it before its dots, in two steps since N is read between them:
// every pixel white with the brush white, then the outline of the sampling rectangle (rows 100
// to 199) and the triangle over it, apex at (100, 100), the pen left at (200, 200).
void ClearSampleField(DrawingSurface& canvas);
void OutlineSampleField(DrawingSurface& canvas);

}  // namespace picture
