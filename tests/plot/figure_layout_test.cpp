// The figures at sizes from the smallest to the largest allowed, wide and tall: every text whole
// (never elided), inside the figure and clear of every other text.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsSimpleTextItem>
#include <string>
#include <vector>

#include "plot/charts.h"

namespace {

// The 4000 x 200 and 200 x 4000 entries leave one direction very short while the other has plenty
// of room, so a layout that scales by one side alone would show up here.
const QSize kSizes[] = {{200, 200},   {640, 480},   {800, 600},  {960, 540},  {1024, 768},
                        {1920, 1080}, {4000, 4000}, {4000, 200}, {200, 4000}, {300, 900}};

// A trace as mcarea-cli writes one for N = 10^6 (early estimates far from 0.9999, beyond the
// panel), and the estimates of repeated runs of 1000 points.
std::vector<plot::TracePoint> Trace() {
  // The two arrays are read in step by one index, so they must stay equally long.
  std::vector<plot::TracePoint> rows;
  const double n_values[] = {1,   2,    5,    10,   20,    50,     100,    200,
                             500, 1000, 2000, 5000, 10000, 100000, 1000000};
  const double s_values[] = {2,     1,     1.2,   0.8,    1.1,    0.96,    1.02,    0.99,
                             1.004, 0.998, 1.001, 0.9993, 1.0002, 0.99985, 0.999558};
  for (std::size_t i = 0; i < std::size(n_values); ++i) {
    // The interval's half width is taken as 2/√n, near enough for a layout. At n = 1 it is 2, so
    // the first row runs from 0 to 4 around S = 2; at n = 10^6 it is only 0.002.
    const double n = n_values[i], s = s_values[i], half = 2 / std::sqrt(n);
    rows.push_back({n, s, s - half, s + half, std::fabs(s - 0.9999)});
  }
  return rows;
}

plot::Estimates Estimates() {
  plot::Estimates estimates;
  // As 37 and 100 share no factor, each hundred runs gives every value from 0.9 to 1.098 in steps
  // of 0.002 once. The mean is 0.9 + 0.002 * 49.5 = 0.999 and the deviation about 0.0578, the
  // numbers the histogram test expects as text.
  for (int i = 0; i < 1000; ++i) estimates.values.push_back(0.9 + 0.002 * ((i * 37) % 100));
  estimates.points = 1000;
  return estimates;
}

// One text of a figure with its box in scene coordinates, so that boxes of different items can be
// compared.
struct Shown {
  QString text;
  QRectF box;
};

std::vector<Shown> TextsOf(const plot::Figure& figure) {
  std::vector<Shown> texts;
  // Only simple text items are collected; text drawn by another kind of item would escape the
  // checks.
  for (QGraphicsItem* item : figure.scene->items()) {
    if (const auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item)) {
      texts.push_back({text->text(), text->sceneBoundingRect()});
    }
  }
  return texts;
}

std::string Box(const QRectF& r) {
  return " [" + std::to_string(r.left()) + ", " + std::to_string(r.top()) + " - " +
         std::to_string(r.right()) + ", " + std::to_string(r.bottom()) + "]";
}

// Reports every fault of a figure at once, since it uses no fatal check.
void ExpectWholeAndClear(const plot::Figure& figure, const std::vector<QString>& expected) {
  const std::vector<Shown> texts = TextsOf(figure);
  const QRectF scene(QPointF(0, 0), QSizeF(figure.size));
  std::vector<QString> all;
  for (const Shown& shown : texts) {
    all.push_back(shown.text);
    // U+2026 is the single ellipsis character that Qt puts in when it elides a text.
    EXPECT_FALSE(shown.text.contains(QChar(0x2026)) || shown.text.contains(QLatin1String("...")))
        << shown.text.toStdString();
    EXPECT_TRUE(scene.contains(shown.box)) << shown.text.toStdString();
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Starting at i + 1 checks each pair once and never a text against itself. Boxes that merely
    // touch do not intersect.
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      EXPECT_FALSE(texts[i].box.intersects(texts[j].box))
          << '"' << texts[i].text.toStdString() << "\" and \"" << texts[j].text.toStdString() << '"'
          << Box(texts[i].box) << Box(texts[j].box);
    }
  }
  // Without this a figure that dropped its texts would pass. The match is on a whole item, so an
  // expected text broken over two lines fails too.
  for (const QString& text : expected) {
    EXPECT_NE(std::find(all.begin(), all.end(), text), all.end()) << text.toStdString();
  }
}

TEST(FigureLayout, TheConvergenceShowsEveryTextWholeAtEverySize) {
  for (const QSize size : kSizes) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    const plot::Figure figure = plot::ConvergenceFigure(Trace(), "N = 1 000 000, seed 5", size);
    ExpectWholeAndClear(figure, {"N = 1 000 000, seed 5", "its 95% interval", "true value 0.9999",
                                 "S beyond the panel", "1.96 σ/√n", "σ/√n", "1", "10⁶"});
  }
}

TEST(FigureLayout, TheHistogramShowsEveryTextWholeAtEverySize) {
  for (const QSize size : kSizes) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    const plot::Figure figure = plot::HistogramFigure(Estimates(), "Estimates", size);
    ExpectWholeAndClear(figure, {"Estimates", "1000 runs", "true value 0.9999",
                                 "normal curve for p = 0.49995: σ = 0.0316",
                                 "mean 0.99900 ± sd 0.0578", "runs in the bin"});
  }
}

// A title too long for its lines is cut, and costs no more than the lines show.
TEST(FigureLayout, ALongTitleTakesThreeLinesAtMost) {
  // The two words of 100000 letters have just one space between them, so breaking at spaces cannot
  // make them fit.
  const std::string title(100000, 'x');
  const plot::Figure figure = plot::HistogramFigure(Estimates(), title + " " + title, {640, 480});
  int lines = 0;
  for (const Shown& shown : TextsOf(figure)) {
    // The title's lines are told from the other texts by their letters.
    if (shown.text.startsWith(QLatin1String("xxx"))) {
      ++lines;
      EXPECT_LE(shown.box.width(), 640);
      EXPECT_LT(shown.text.size(), 1000);
    }
  }
  // The lower bound keeps the checks in the loop from passing because no line matched.
  EXPECT_GE(lines, 1);
  EXPECT_LE(lines, 3);
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform when the application object is made, so this must come first; the tests
  // then need no display. The application must in turn exist before a test lays out text, and
  // outlive them all.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
