#include "plot/charts.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCore/QCoreApplication>
#include <QtGui/QFont>
#include <QtWidgets/QGraphicsSimpleTextItem>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "plot/clip.h"
#include "plot/ticks.h"

namespace plot {

namespace {

constexpr double kExpected = 0.9999;  // 9999 of the 20000 cells count as hits
constexpr double kP = kExpected / 2;  // the chance of a hit

const QColor kBlue(0, 114, 178);
const QColor kOrange(230, 159, 0);
const QColor kGreen(0, 158, 115);

// σ of S = 2M/n for the true p.
double TrueSd(double n) {
  return 2 * std::sqrt(kP * (1 - kP) / n);
}

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// Sizes follow the figure's height, so that a larger figure is not just more empty space.
QFont FontOf(QSize size, double factor) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(std::max(9, static_cast<int>(std::lround(size.height() * factor))));
  return font;
}

// A chart whose axes run from 0 to 1; the data are placed on them by plot::Axis, so that the
// ticks and their labels are ours and no value, however large, reaches the toolkit.
class Chart {
 public:
  Chart(QGraphicsScene& scene, const QString& title, QSize figure, QRectF area)
      : chart_(new QChart), figure_(figure) {
    scene.addItem(chart_);  // the scene owns it from here
    chart_->setAnimationOptions(QChart::NoAnimation);
    chart_->setBackgroundRoundness(0);
    chart_->setBackgroundPen(Qt::NoPen);
    chart_->setTitle(title);
    chart_->setTitleFont(FontOf(figure, 0.034));
    chart_->setTitleBrush(Qt::black);
    chart_->legend()->setAlignment(Qt::AlignBottom);
    chart_->legend()->setFont(FontOf(figure, 0.026));
    // Room on the right for the last tick's label, centred on the axis' end.
    const int unit = std::max(1, static_cast<int>(std::lround(figure.height() / 54.0)));
    chart_->setMargins(QMargins(unit, unit, 4 * unit, unit));
    chart_->setGeometry(area);
  }

  Chart(const Chart&) = delete;
  Chart& operator=(const Chart&) = delete;

  void SetAxes(const Axis& x, const QString& x_title, const Axis& y, const QString& y_title) {
    x_ = x, y_ = y;
    x_axis_ = MakeAxis(x, x_title);
    y_axis_ = MakeAxis(y, y_title);
    chart_->addAxis(x_axis_, Qt::AlignBottom);
    chart_->addAxis(y_axis_, Qt::AlignLeft);
    if (x.logarithmic) MinorGrid(x, true);
    if (y.logarithmic) MinorGrid(y, false);
  }

  QLineSeries* Line(const QString& name, const QColor& colour, double width,
                    Qt::PenStyle style = Qt::SolidLine) {
    auto* series = new QLineSeries(chart_);
    series->setName(name);
    QPen pen(colour);
    pen.setWidthF(width * figure_.height() / 540.0);
    pen.setStyle(style);
    series->setPen(pen);
    return series;
  }

  // A point of an area's outline, held inside the plot: an area clipped to the plot is the area
  // of its outline held to it.
  void Add(QLineSeries* series, double x, double y) const {
    series->append(std::clamp(x_.Place(x), 0.0, 1.0), std::clamp(y_.Place(y), 0.0, 1.0));
  }

  // A line through the data points, the parts inside the plot each a series of its own, the
  // first of them in the legend.
  void Draw(const QString& name, const QColor& colour, double width, Qt::PenStyle style,
            const std::vector<std::pair<double, double>>& data) {
    std::vector<Point> placed;
    placed.reserve(data.size());
    for (const auto& [x, y] : data) placed.push_back({x_.Place(x), y_.Place(y)});
    bool first = true;
    for (const std::vector<Point>& part : ClipToUnitSquare(placed)) {
      QLineSeries* series = Line(name, colour, width, style);
      for (const Point& p : part) series->append(p.x, p.y);
      Attach(series);
      if (!first || name.isEmpty()) HideLegendOf(series);
      first = false;
    }
  }

  void Attach(QAbstractSeries* series) {
    chart_->addSeries(series);
    series->attachAxis(x_axis_);
    series->attachAxis(y_axis_);
  }

  // A filled area between two lines (or down to the axis); the chart owns all three.
  QAreaSeries* Area(QLineSeries* upper, QLineSeries* lower, const QString& name, QColor fill,
                    const QPen& pen) {
    auto* area = new QAreaSeries(upper, lower);
    area->setParent(chart_);
    area->setName(name);
    area->setBrush(fill);
    area->setPen(pen);
    return area;
  }

  void HideLegendOf(QAbstractSeries* series) const {
    for (auto* marker : chart_->legend()->markers(series)) marker->setVisible(false);
  }

 private:
  // Faint lines at 2, 3, ... 9 times each power of ten of a logarithmic axis, drawn as one
  // series that runs along the plot's edges between them.
  void MinorGrid(const Axis& axis, bool vertical) {
    QLineSeries* grid = Line({}, QColor(236, 236, 236), 0.8);
    bool forth = true;
    const auto decades = static_cast<int>(std::ceil(std::log10(axis.high / axis.low) - 1e-9));
    for (int d = 0; d < decades; ++d) {
      const double decade = axis.low * std::pow(10.0, d);
      for (int m = 2; m <= 9; ++m) {
        const double at = axis.Place(decade * m);
        if (at > 1) break;  // an axis that ends at N, inside its last decade
        const double from = forth ? 0 : 1, to = forth ? 1 : 0;
        grid->append(vertical ? at : from, vertical ? from : at);
        grid->append(vertical ? at : to, vertical ? to : at);
        forth = !forth;
      }
    }
    Attach(grid);
    HideLegendOf(grid);
  }

  QCategoryAxis* MakeAxis(const Axis& axis, const QString& title) {
    auto* made = new QCategoryAxis(chart_);
    made->setRange(0, 1);
    made->setStartValue(-1e-9);
    made->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    made->setLabelsFont(FontOf(figure_, 0.026));
    made->setTitleFont(FontOf(figure_, 0.028));
    made->setTitleText(title);
    made->setGridLineColor(QColor(215, 215, 215));
    double last = -1e-9;
    for (const Tick& tick : axis.ticks) {
      const double at = axis.Place(tick.value);
      if (at <= last || at > 1 + 1e-9) continue;
      made->append(Text(tick.label), std::min(at, 1.0));
      last = at;
    }
    return made;
  }

  QChart* chart_;
  QSize figure_;
  Axis x_, y_;
  QCategoryAxis* x_axis_ = nullptr;
  QCategoryAxis* y_axis_ = nullptr;
};

// The title as an SVG document can hold it: the characters XML does not allow (controls other
// than tab and line ends, unpaired surrogates, U+FFFE and U+FFFF) each become U+FFFD, as
// mcarea-cli shows bytes it cannot print.
QString DocumentText(const std::string& text) {
  QString made = Text(text);
  for (qsizetype i = 0; i < made.size(); ++i) {
    const char16_t c = made.at(i).unicode();
    const bool pair = QChar::isHighSurrogate(c) && i + 1 < made.size() &&
                      QChar::isLowSurrogate(made.at(i + 1).unicode());
    if (pair) {
      ++i;
    } else if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || QChar::isSurrogate(c) ||
               c == 0xFFFE || c == 0xFFFF) {
      made[i] = QChar::ReplacementCharacter;
    }
  }
  return made;
}

Figure NewFigure(const std::string& title, QSize size) {
  Figure figure;
  figure.scene = std::make_unique<QGraphicsScene>(0, 0, size.width(), size.height());
  figure.size = size;
  figure.title = DocumentText(title);
  figure.scene->setBackgroundBrush(Qt::white);
  return figure;
}

// The title above side-by-side panels, centred; returns the height it takes.
double FigureTitle(Figure& figure) {
  auto* text = figure.scene->addSimpleText(figure.title, FontOf(figure.size, 0.042));
  const QRectF box = text->boundingRect();
  const double height = box.height() * 1.6;
  text->setPos((figure.size.width() - box.width()) / 2, (height - box.height()) / 2);
  return height;
}

}  // namespace

Figure ConvergenceFigure(const std::vector<TracePoint>& rows, const std::string& title,
                         QSize size) {
  // The rows in the order of n, as a trace edited by hand may not have them.
  std::vector<TracePoint> trace = rows;
  std::stable_sort(trace.begin(), trace.end(),
                   [](const TracePoint& a, const TracePoint& b) { return a.n < b.n; });
  Figure figure = NewFigure(title, size);
  const double top = FigureTitle(figure);
  const double half = size.width() / 2.0, height = size.height() - top;
  const double first_n = trace.front().n, last_n = trace.back().n;
  // Up to N itself: no empty room after the last point, no label squeezed at the end.
  const Axis x = LogAxis(std::min(first_n, 1.0), std::max(last_n, 10.0), false);
  const QString n_title = QStringLiteral("n, the points so far");

  // S and its band, on the scale of the last three decades: the early points, which wander
  // widely, leave the panel rather than flatten the rest.
  double low = kExpected, high = kExpected;
  for (const TracePoint& p : trace) {
    if (p.n < last_n / 1000) continue;
    low = std::min({low, p.s, p.low});
    high = std::max({high, p.s, p.high});
  }
  {
    Chart chart(*figure.scene, QStringLiteral("The estimate S = 2M/n"), size,
                QRectF(0, top, half, height));
    chart.SetAxes(x, n_title, LinearAxis(low, high, 6), QStringLiteral("S"));
    QLineSeries* upper = chart.Line({}, kBlue, 0);
    QLineSeries* lower = chart.Line({}, kBlue, 0);
    std::vector<std::pair<double, double>> estimate;
    estimate.reserve(trace.size());
    for (const TracePoint& p : trace) {
      chart.Add(upper, p.n, p.high);
      chart.Add(lower, p.n, p.low);
      estimate.emplace_back(p.n, p.s);
    }
    QColor fill = kBlue;
    fill.setAlpha(55);
    chart.Attach(chart.Area(upper, lower, QStringLiteral("its 95% interval"), fill, Qt::NoPen));
    chart.Draw(QStringLiteral("S"), kBlue, 2, Qt::SolidLine, estimate);
    chart.Draw(QStringLiteral("true value 0.9999"), kOrange, 2, Qt::DashLine,
               {{x.low, kExpected}, {x.high, kExpected}});
  }

  // |S - 0.9999| beside 1.96 σ/√n: the line of slope -1/2 that 95% of runs stay under.
  const double lowest_bound = 1.96 * TrueSd(x.high);
  double smallest = lowest_bound / 10, largest = 1.96 * TrueSd(x.low);
  for (const TracePoint& p : trace) {
    if (p.distance > 0) smallest = std::min(smallest, std::max(p.distance, lowest_bound / 1000));
    largest = std::max(largest, p.distance);
  }
  {
    Chart chart(*figure.scene, QStringLiteral("|S − 0.9999|, σ = 2√(p(1 − p))"), size,
                QRectF(half, top, half, height));
    const Axis y = LogAxis(smallest * 0.9, largest);  // a value on a power of ten above the floor
    chart.SetAxes(x, n_title, y, QStringLiteral("|S − 0.9999|"));
    std::vector<std::pair<double, double>> distance;
    distance.reserve(trace.size());
    for (const TracePoint& p : trace) {
      // A checkpoint exactly at 0.9999 has no place on a logarithmic axis: it goes to the floor.
      distance.emplace_back(p.n, std::max(p.distance, y.low));
    }
    chart.Draw(QStringLiteral("|S − 0.9999|"), kBlue, 1.5, Qt::SolidLine, distance);
    chart.Draw(QStringLiteral("1.96 σ/√n"), kOrange, 2, Qt::DashLine,
               {{x.low, 1.96 * TrueSd(x.low)}, {x.high, 1.96 * TrueSd(x.high)}});
    chart.Draw(QStringLiteral("σ/√n"), kGreen, 1.5, Qt::DotLine,
               {{x.low, TrueSd(x.low)}, {x.high, TrueSd(x.high)}});
  }
  QCoreApplication::processEvents();  // lets the charts lay themselves out
  return figure;
}

Figure HistogramFigure(const Estimates& estimates, const std::string& title, QSize size) {
  Figure figure = NewFigure(title, size);
  const std::vector<double>& values = estimates.values;
  const Histogram h = MakeHistogram(values, estimates.points);
  const Spread spread = SpreadOf(values);
  const auto bins = static_cast<double>(h.counts.size());
  const double high_edge = h.low / 2 + h.width / 2 * bins;  // halves: cannot overflow
  const double right_edge = std::fabs(high_edge) <= std::numeric_limits<double>::max() / 2
                                ? 2 * high_edge
                                : std::numeric_limits<double>::max();

  // The normal curve the true p predicts, where N is known.
  const bool theory = estimates.points.has_value();
  const double sd = theory ? TrueSd(static_cast<double>(*estimates.points)) : 0;
  double left = std::min(h.low, kExpected), right = std::max(right_edge, kExpected);
  if (theory)
    left = std::min(left, kExpected - 4 * sd), right = std::max(right, kExpected + 4 * sd);
  std::int64_t tallest = 1;
  for (const std::int64_t c : h.counts) tallest = std::max(tallest, c);
  const double count = static_cast<double>(values.size());
  const double peak = theory ? count * h.width / (sd * std::sqrt(2 * std::numbers::pi)) : 0;

  Chart chart(*figure.scene, figure.title, size, QRectF(0, 0, size.width(), size.height()));
  const Axis x = LinearAxis(left, right, 8);
  const Axis y = LinearAxis(0, std::max(static_cast<double>(tallest), peak) * 1.08, 6, true);
  chart.SetAxes(x, QStringLiteral("S, the estimate of one run"), y,
                QStringLiteral("runs in the bin"));

  // The bars as one stepped outline filled down to zero.
  QLineSeries* outline = chart.Line({}, kBlue, 1);
  chart.Add(outline, h.low, 0);
  for (std::size_t i = 0; i < h.counts.size(); ++i) {
    const double from = 2 * (h.low / 2 + h.width / 2 * static_cast<double>(i));
    const double to = 2 * (h.low / 2 + h.width / 2 * static_cast<double>(i + 1));
    const auto c = static_cast<double>(h.counts[i]);
    chart.Add(outline, from, c);
    chart.Add(outline, std::isfinite(to) ? to : right_edge, c);
  }
  chart.Add(outline, right_edge, 0);
  QColor fill = kBlue;
  fill.setAlpha(110);
  chart.Attach(
      chart.Area(outline, nullptr, QString("%1 runs").arg(values.size()), fill, QPen(kBlue, 1)));

  if (theory) {
    std::vector<std::pair<double, double>> curve;
    constexpr int kSteps = 240;
    curve.reserve(kSteps + 1);
    for (int i = 0; i <= kSteps; ++i) {
      const double v = 2 * (x.low / 2 + (x.high / 2 - x.low / 2) * i / kSteps);
      const double z = (v - kExpected) / sd;
      curve.emplace_back(v, peak * std::exp(-z * z / 2));
    }
    chart.Draw(QString("normal curve for p = 0.49995: σ = %1").arg(Text(Significant(sd, 3))),
               Qt::black, 1.5, Qt::SolidLine, curve);
  }

  // The observed mean as a line, one standard deviation to each side as a bar across it.
  const double bar = y.high * 0.93;
  chart.Draw(QString("mean %1 ± sd %2")
                 .arg(Text(Significant(spread.mean, 5)), Text(Significant(spread.sd, 3))),
             kGreen, 2, Qt::SolidLine, {{spread.mean, 0}, {spread.mean, bar}});
  if (spread.sd > 0) {
    // Its ends in halves, where mean ± sd would leave the range of a double.
    constexpr double kMax = std::numeric_limits<double>::max();
    const double half_from = spread.mean / 2 - spread.sd / 2;
    const double half_to = spread.mean / 2 + spread.sd / 2;
    const double from = std::fabs(half_from) <= kMax / 2 ? 2 * half_from : -kMax;
    const double to = std::fabs(half_to) <= kMax / 2 ? 2 * half_to : kMax;
    chart.Draw({}, kGreen, 2, Qt::SolidLine,
               {{from, bar * 0.97},
                {from, bar * 1.03},
                {from, bar},
                {to, bar},
                {to, bar * 1.03},
                {to, bar * 0.97}});
  }
  chart.Draw(QStringLiteral("true value 0.9999"), kOrange, 2, Qt::DashLine,
             {{kExpected, 0}, {kExpected, y.high}});
  QCoreApplication::processEvents();
  return figure;
}

}  // namespace plot
