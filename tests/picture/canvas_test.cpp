/*
 * Draws through a canvas into small in-memory bitmaps and reads the pixels back. The first tests
 * go through an image that makes its bitmap on demand, the later ones put a canvas straight on a
 * bitmap. A new bitmap is all black, so most tests first fill it white and then count black pixels
 * to measure what the pen drew.
 */
#include "picture/canvas.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "picture/image_picture.h"
#include "picture/sample_field.h"

namespace picture {
namespace {

// The bool of each comparison adds 0 or 1, and only the exact colour 0 counts as black.
int BlackCount(const TBitmap& bitmap) {
  int count = 0;
  for (auto color : bitmap.Pixels()) count += color == 0;
  return count;
}

TEST(ImagePicture, CreatedBlackOnTheFirstCanvasRequest) {
  ImagePicture image(200, 200);
  int changes = 0;
  image.OnChange = [&] { ++changes; };
  EXPECT_EQ(image.Bitmap(), nullptr);
  TCanvas& canvas = image.Canvas();
  ASSERT_NE(image.Bitmap(), nullptr);
  // Creating the bitmap counts as one change; the request for the canvas alone triggers it, before
  // anything is drawn.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(BlackCount(*image.Bitmap()), 200 * 200);
  EXPECT_EQ(&image.Canvas(), &canvas);
  EXPECT_EQ(canvas.PenPos, (TPoint{0, 0}));
  EXPECT_EQ(canvas.Pen.Color, 0u);
  EXPECT_EQ(canvas.Brush.Color, 0xFFFFFFu);
}

TEST(SampleField, ClearedWhiteThenTheOutlineIs792Pixels) {
  ImagePicture image(200, 200);
  image.Canvas().SetPixel(5, 5, 0);
  ClearSampleField(image.Canvas());
  // The reference stays in use across the outline call, so both drawing steps must work on the
  // same bitmap and not replace it.
  const TBitmap& b = *image.Bitmap();
  EXPECT_EQ(BlackCount(b), 0);
  EXPECT_EQ(image.Canvas().Brush.Color, 0xFFFFFFu);
  OutlineSampleField(image.Canvas());
  // Box 200 x 100 from row 100: 2 * 200 + 2 * 100 - 4 = 596 edge pixels. The legs add 99 + 100 =
  // 199, of which (1,199), (100,100) and (199,199) already lie on the box: 596 + 199 - 3 = 792.
  EXPECT_EQ(BlackCount(b), 792);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) ASSERT_EQ(b.Pixel(x, y), 0xFFFFFFu) << x << ',' << y;
  }
  struct Named {
    int x, y;
    std::uint32_t color;
  };
  const Named named[] = {{100, 100, 0}, {99, 101, 0},      {101, 101, 0},     {100, 101, 0xFFFFFF},
                         {0, 199, 0},   {199, 100, 0},     {0, 99, 0xFFFFFF}, {199, 99, 0xFFFFFF},
                         {1, 199, 0},   {199, 199, 0},     {0, 150, 0},       {199, 150, 0},
                         {2, 198, 0},   {1, 198, 0xFFFFFF}};
  for (const auto& p : named) EXPECT_EQ(b.Pixel(p.x, p.y), p.color) << p.x << ',' << p.y;
  for (int k = 1; k <= 99; ++k) EXPECT_EQ(b.Pixel(k, 200 - k), 0u) << "left leg " << k;
  for (int k = 0; k <= 99; ++k) EXPECT_EQ(b.Pixel(100 + k, 100 + k), 0u) << "right leg " << k;
  // The pen rests on the line's end point, which is outside the 200 x 200 bitmap: the position is
  // not clamped.
  EXPECT_EQ(image.Canvas().PenPos, (TPoint{200, 200}));
}

TEST(Canvas, BoxesAndLinesFollowTheirEdgeRules) {
  TBitmap b(8, 8);
  TCanvas canvas(b);
  canvas.FillRect(0, 0, 8, 8);  // white brush everywhere
  EXPECT_EQ(BlackCount(b), 0);
  canvas.Rectangle(1, 1, 5, 4);  // columns 1..4, rows 1..3: 10 edge pixels, 2 inside
  EXPECT_EQ(BlackCount(b), 10);
  EXPECT_EQ(b.Pixel(2, 2), 0xFFFFFFu);
  EXPECT_EQ(b.Pixel(5, 1), 0xFFFFFFu) << "column x2 is not touched";
  EXPECT_EQ(b.Pixel(1, 4), 0xFFFFFFu) << "row y2 is not touched";

  // White again, so that the next count holds the line's pixels alone.
  canvas.FillRect(0, 0, 8, 8);
  canvas.MoveTo(6, 1);
  canvas.LineTo(2, 5);  // down-left: (6,1) (5,2) (4,3) (3,4), end pixel excluded
  EXPECT_EQ(BlackCount(b), 4);
  EXPECT_EQ(b.Pixel(6, 1), 0u);
  EXPECT_EQ(b.Pixel(3, 4), 0u);
  EXPECT_EQ(b.Pixel(2, 5), 0xFFFFFFu);
  EXPECT_EQ(canvas.PenPos, (TPoint{2, 5}));
}

TEST(Canvas, PointsOutsideAreSkippedAndEveryDrawingAsksForARepaint) {
  TBitmap b(4, 4);
  int changes = 0;
  TCanvas canvas(b, [&] { ++changes; });
  canvas.SetPixel(-1, 0, 0xFFFFFF);
  canvas.SetPixel(4, 4, 0xFFFFFF);
  canvas.FillRect(-10, -10, 2, 2);
  // The fill is clipped to the 2 x 2 corner, so 16 - 4 = 12 pixels stay black.
  EXPECT_EQ(BlackCount(b), 12);
  canvas.MoveTo(-2, -2);
  canvas.SetBrushColor(0xFFFFFF);
  // The three are the two pixels outside and the fill: a drawing call reports a change even when
  // it touches no pixel.
  EXPECT_EQ(changes, 3) << "moving the pen and setting the brush mark nothing";
  canvas.LineTo(6, 6);
  EXPECT_EQ(changes, 4);
  // Reading outside gives a value with the top byte set, which differs from white, 0xFFFFFF.
  EXPECT_EQ(canvas.Pixel(-1, 0), 0xFFFFFFFFu);
}

TEST(Canvas, NoSurfaceMeansNoDrawing) {
  TBitmap empty(0, 0);
  // Making the canvas on an empty bitmap is allowed; the error comes with the first drawing.
  TCanvas canvas(empty);
  try {
    canvas.Rectangle(0, 0, 1, 1);
    FAIL();
  } catch (const base::EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "Canvas does not allow drawing");
  }
}

}  // namespace
}  // namespace picture
