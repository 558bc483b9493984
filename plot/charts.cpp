#include "plot/charts.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtSvg/QSvgGenerator>
#include <QtWidgets/QGraphicsScene>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace plot {

namespace {

constexpr double kExpected = 0.9999;  // 9999 of the 20000 cells count as hits
constexpr int kWidth = 720;
constexpr int kHeight = 420;

const QColor kBlue(0, 114, 178);
const QColor kOrange(230, 159, 0);

std::unique_ptr<QChart> NewChart(const std::string& title) {
  auto chart = std::make_unique<QChart>();
  chart->setTitle(QString::fromStdString(title));
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setBackgroundRoundness(0);
  chart->legend()->setAlignment(Qt::AlignBottom);
  return chart;
}

QLineSeries* Line(QChart& chart, const QString& name, const QColor& colour, double width,
                  Qt::PenStyle style = Qt::SolidLine) {
  auto* series = new QLineSeries(&chart);  // owned by the chart once added
  series->setName(name);
  QPen pen(colour);
  pen.setWidthF(width);
  pen.setStyle(style);
  series->setPen(pen);
  return series;
}

void Attach(QChart& chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y) {
  chart.addSeries(series);
  series->attachAxis(x);
  series->attachAxis(y);
}

}  // namespace

std::unique_ptr<QChart> ConvergenceChart(const std::vector<TracePoint>& trace,
                                         const std::string& title) {
  auto chart = NewChart(title);
  auto* x = new QLogValueAxis(chart.get());
  x->setBase(10);
  x->setLabelFormat("%g");
  x->setTitleText("n, the points so far");
  x->setRange(1, std::max(10.0, trace.back().n));
  auto* y = new QValueAxis(chart.get());
  y->setTitleText("S = 2M / n");
  y->setRange(0, 2);
  y->setTickCount(5);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);

  auto* upper = new QLineSeries(chart.get());
  auto* lower = new QLineSeries(chart.get());
  auto* estimate = Line(*chart, "S", kBlue, 2);
  for (const TracePoint& p : trace) {
    upper->append(p.n, p.high);
    lower->append(p.n, p.low);
    estimate->append(p.n, p.s);
  }
  auto* band = new QAreaSeries(upper, lower);
  band->setParent(chart.get());
  band->setName("95% interval");
  QColor fill = kBlue;
  fill.setAlpha(60);
  band->setBrush(fill);
  band->setPen(Qt::NoPen);
  Attach(*chart, band, x, y);
  Attach(*chart, estimate, x, y);
  auto* expected = Line(*chart, "0.9999, the expected value", kOrange, 1.5, Qt::DashLine);
  expected->append(1, kExpected);
  expected->append(x->max(), kExpected);
  Attach(*chart, expected, x, y);
  return chart;
}

std::unique_ptr<QChart> HistogramChart(const std::vector<double>& estimates,
                                       const std::string& title) {
  auto chart = NewChart(title);
  const Histogram h = MakeHistogram(estimates);
  const double count = static_cast<double>(estimates.size());
  double mean = 0;
  for (const double v : estimates) mean += v;
  mean /= count;
  double squares = 0;
  for (const double v : estimates) squares += (v - mean) * (v - mean);
  const double sd = estimates.size() > 1 ? std::sqrt(squares / (count - 1)) : 0;

  const double high_edge = h.low + h.width * static_cast<double>(h.density.size());
  const double margin = std::max(h.width, 3 * sd - (high_edge - h.low) / 2);
  const double left = std::min({h.low, mean - 3.5 * sd, kExpected}) - h.width;
  const double right = std::max({high_edge, mean + 3.5 * sd, kExpected}) + h.width;
  (void)margin;

  auto* x = new QValueAxis(chart.get());
  x->setTitleText("S, the estimate of one run");
  x->setRange(left, right);
  x->setLabelFormat("%.4g");
  auto* y = new QValueAxis(chart.get());
  y->setTitleText("density");
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);

  // The bars as one stepped outline filled down to zero.
  auto* outline = new QLineSeries(chart.get());
  double top = 0;
  outline->append(h.low, 0);
  for (std::size_t i = 0; i < h.density.size(); ++i) {
    const double from = h.low + h.width * static_cast<double>(i);
    outline->append(from, h.density[i]);
    outline->append(from + h.width, h.density[i]);
    top = std::max(top, h.density[i]);
  }
  outline->append(high_edge, 0);
  auto* bars = new QAreaSeries(outline);
  bars->setParent(chart.get());
  bars->setName(QString("%1 runs").arg(estimates.size()));
  QColor fill = kBlue;
  fill.setAlpha(110);
  bars->setBrush(fill);
  bars->setPen(QPen(kBlue, 1));
  Attach(*chart, bars, x, y);

  if (sd > 0) {
    auto* normal =
        Line(*chart, "normal density of their mean and standard deviation", QColor(0, 0, 0), 1.5);
    constexpr int kSteps = 200;
    for (int i = 0; i <= kSteps; ++i) {
      const double v = left + (right - left) * i / kSteps;
      const double z = (v - mean) / sd;
      const double density = std::exp(-z * z / 2) / (sd * std::sqrt(2 * std::numbers::pi));
      normal->append(v, density);
      top = std::max(top, density);
    }
    Attach(*chart, normal, x, y);
  }
  y->setRange(0, top * 1.1);
  auto* expected = Line(*chart, "0.9999, the expected value", kOrange, 1.5, Qt::DashLine);
  expected->append(kExpected, 0);
  expected->append(kExpected, top * 1.1);
  Attach(*chart, expected, x, y);
  return chart;
}

base::Status SaveChart(QChart& chart, const std::string& path) {
  QGraphicsScene scene;
  scene.addItem(&chart);
  chart.resize(kWidth, kHeight);
  QCoreApplication::processEvents();  // lets the chart lay itself out at its size
  const QRectF area(0, 0, kWidth, kHeight);
  const QString file = QString::fromStdString(path);
  std::string problem;
  if (file.endsWith(".svg", Qt::CaseInsensitive)) {
    QSvgGenerator svg;
    svg.setFileName(file);
    svg.setSize(QSize(kWidth, kHeight));
    svg.setViewBox(area);
    svg.setTitle(chart.title());
    QPainter painter;
    if (!painter.begin(&svg)) {
      problem = "cannot write " + path;
    } else {
      scene.render(&painter, area, area);
      painter.end();
    }
  } else {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, area, area);
    painter.end();
    QImageWriter writer(file, "png");
    writer.setQuality(0);  // the smallest file: PNG is lossless at every level
    if (!writer.write(image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither))) {
      problem = "cannot write " + path + ": " + writer.errorString().toStdString();
    }
  }
  scene.removeItem(&chart);
  if (problem.empty() && !QFile::exists(file)) problem = "cannot write " + path;
  if (!problem.empty()) return base::Error{"WriteError", problem};
  return {};
}

}  // namespace plot
