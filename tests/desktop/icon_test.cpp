// The scalable icon and the PNG icons are one picture: the menus of a desktop take either,
// whichever fits the size they show, and both are drawn from the same shapes.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <algorithm>
#include <cstdlib>

namespace {

int Difference(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

// At 256 pixels the PNG holds every shape of the scalable picture (smaller PNGs draw fewer,
// larger dots). The two renderers smooth edges their own ways, so a few edge pixels differ; a
// moved, missing or recoloured shape makes a hundred or more differ outright.
TEST(DesktopIcon, TheScalableIconDrawsThePngPicture) {
  QSvgRenderer svg{QStringLiteral(MCAREA_ICONS_DIR "/mcarea.svg")};
  ASSERT_TRUE(svg.isValid());
  EXPECT_EQ(svg.defaultSize(), QSize(256, 256));
  const QImage png = QImage(QStringLiteral(MCAREA_ICONS_DIR "/mcarea-256.png"))
                         .convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(png.size(), QSize(256, 256));
  QImage drawn(256, 256, QImage::Format_ARGB32);
  drawn.fill(Qt::transparent);
  QPainter painter(&drawn);
  svg.render(&painter);
  painter.end();
  long total = 0;
  int far_off = 0;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const int d = Difference(drawn.pixel(x, y), png.pixel(x, y));
      total += d;
      far_off += d > 64;
    }
  }
  EXPECT_LT(far_off, 64) << "pixels far from the PNG's";
  EXPECT_LT(static_cast<double>(total) / (256 * 256), 2.0) << "mean difference";
}

}  // namespace
