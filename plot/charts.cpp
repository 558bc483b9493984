#include "plot/charts.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainterPath>
#include <QtGui/QPen>
#include <QtWidgets/QGraphicsLineItem>
#include <QtWidgets/QGraphicsPathItem>
#include <QtWidgets/QGraphicsPolygonItem>
#include <QtWidgets/QGraphicsSimpleTextItem>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "plot/clip.h"
#include "plot/ticks.h"
#include "study/facts.h"

namespace plot {

namespace {

constexpr double kExpected = study::kExpectedEstimate;
constexpr double kP = kExpected / 2;  // the chance of a hit

const QColor kBlue(0, 114, 178);
const QColor kOrange(230, 159, 0);
const QColor kGreen(0, 158, 115);
const QColor kGrid(215, 215, 215);
const QColor kMinorGrid(236, 236, 236);
const QColor kAxisLine(150, 150, 150);
const QColor kInk(40, 40, 40);

// The face every text is drawn in: the package depends on it, and it holds every character the
// plots write (σ, √, −, the superscript digits and minus).
const char* const kFace = "DejaVu Sans";
// A title is shown on at most this many lines.
constexpr int kTitleLines = 3;

// σ of S = 2M/n for the true p.
double TrueSd(double n) {
  return 2 * std::sqrt(kP * (1 - kP) / n);
}

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

QFont FontOf(double pixels) {
  QFont font(QString::fromLatin1(kFace));
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  return font;
}

// Words of text in lines no wider than width; a word wider than width has a line of its own.
std::vector<QString> Wrap(const QString& text, const QFontMetricsF& metrics, double width) {
  std::vector<QString> lines;
  QString line;
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
    if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.isEmpty() || lines.empty()) lines.push_back(line);
  return lines;
}

// A text in as few lines of `width` as it needs, at most max_lines, at the largest size up to
// `pixels` at which it fits: a text of ours is never cut.
struct Fitted {
  QFont font;
  std::vector<QString> lines;
  double line_height = 0;
  double Height() const { return line_height * static_cast<double>(lines.size()); }
};

Fitted Fit(const QString& text, double pixels, double width, int max_lines, double smallest = 1) {
  for (;;) {
    Fitted fitted{FontOf(pixels), {}, 0};
    const QFontMetricsF metrics(fitted.font);
    fitted.lines = Wrap(text, metrics, width);
    fitted.line_height = (std::ceil(metrics.height()) + 1) * 1.05;
    const bool fits = static_cast<int>(fitted.lines.size()) <= max_lines &&
                      std::all_of(fitted.lines.begin(), fitted.lines.end(), [&](const QString& l) {
                        return metrics.horizontalAdvance(l) <= width;
                      });
    if (fits || pixels <= smallest) return fitted;
    pixels = std::max(smallest, pixels * 0.9);
  }
}

// A line of text with its top left corner at `at`, or rotated a quarter turn to run upwards
// with its top left corner (as read) at `at`.
QGraphicsSimpleTextItem* AddText(QGraphicsScene& scene, const QString& text, const QFont& font,
                                 QPointF at, bool upwards = false) {
  auto* item = scene.addSimpleText(text, font);
  item->setBrush(kInk);
  item->setPos(at);
  if (upwards) item->setRotation(-90);
  return item;
}

// What a legend entry shows beside its text: a line as the series is drawn, a filled square as
// an area is, or the marker of points beyond the panel.
struct LegendEntry {
  enum class Sample { kLine, kArea, kMarker } sample;
  QString text;
  QPen pen;
  QBrush brush;
};

// A triangle of height h pointing up (or down) with its tip at tip.
QPolygonF Triangle(QPointF tip, double h, bool up) {
  const double d = up ? h : -h;
  return QPolygonF(
      {tip, QPointF(tip.x() - h * 0.6, tip.y() + d), QPointF(tip.x() + h * 0.6, tip.y() + d)});
}

// One panel: its axes, what is drawn in them (in the unit square that the axes map the data
// to) and its legend, laid out in its rectangle of the figure with every text whole.
class Panel {
 public:
  Panel(QString title, Axis x, QString x_title, Axis y, QString y_title)
      : title_(std::move(title)),
        x_(std::move(x)),
        y_(std::move(y)),
        x_title_(std::move(x_title)),
        y_title_(std::move(y_title)) {}

  const Axis& X() const { return x_; }
  const Axis& Y() const { return y_; }

  // A line through the data points, clipped to the panel.
  void Line(const QString& name, const QColor& colour, double width, Qt::PenStyle style,
            const std::vector<std::pair<double, double>>& data) {
    std::vector<Point> placed;
    placed.reserve(data.size());
    for (const auto& [x, y] : data) placed.push_back({x_.Place(x), y_.Place(y)});
    lines_.push_back({Pen(colour, width, style), ClipToUnitSquare(placed)});
    if (!name.isEmpty())
      legend_.push_back({LegendEntry::Sample::kLine, name, lines_.back().pen, {}});
  }

  // The area between two lines of the same x values (the lower one may be the axis), held to
  // the panel.
  void Area(const QString& name, const QColor& fill, const QPen& edge,
            const std::vector<std::pair<double, double>>& upper,
            const std::vector<std::pair<double, double>>& lower) {
    std::vector<Point> outline;
    outline.reserve(upper.size() + lower.size());
    const auto held = [&](double x, double y) {
      return Point{std::clamp(x_.Place(x), 0.0, 1.0), std::clamp(y_.Place(y), 0.0, 1.0)};
    };
    for (const auto& [x, y] : upper) outline.push_back(held(x, y));
    for (std::size_t i = lower.size(); i-- > 0;)
      outline.push_back(held(lower[i].first, lower[i].second));
    areas_.push_back({fill, edge, std::move(outline)});
    if (!name.isEmpty()) legend_.push_back({LegendEntry::Sample::kArea, name, edge, fill});
  }

  // Where the data leave the panel above or below: a marker at the edge for each point beyond.
  void MarkBeyond(const QString& name, const QColor& colour,
                  const std::vector<std::pair<double, double>>& data) {
    bool any = false;
    for (const auto& [x, y] : data) {
      const double at_x = x_.Place(x), at_y = y_.Place(y);
      if (at_x < 0 || at_x > 1 || (at_y >= 0 && at_y <= 1)) continue;
      beyond_.push_back({at_x, at_y > 1});
      any = true;
    }
    beyond_colour_ = colour;
    if (any) legend_.push_back({LegendEntry::Sample::kMarker, name, QPen(colour), QBrush(colour)});
  }

  // Where each part of the panel goes.
  struct Layout {
    double unit = 0;
    QRectF area, plot;
    Fitted title, x_title, y_title;
    QFont ticks;
    double tick_height = 0, x_label_gap = 0;
    std::vector<std::pair<QString, double>> x_labels, y_labels;  // text, place on the axis
    std::vector<double> x_lines, y_lines;                        // every tick's place
    Fitted legend;                                               // its font and line height
    std::vector<std::vector<std::size_t>> legend_rows;
    std::vector<double> legend_widths;
    double sample = 0, gap = 0;
  };

  // Lays the panel out in `area` of the scene, texts at `unit` pixels (shrunk where they would
  // not fit).
  Layout Plan(QRectF area, double unit) const {
    Layout layout;
    for (int attempt = 0; attempt < 40; ++attempt) {
      layout = LayOut(area, unit);
      if (layout.plot.width() >= 3 * unit && layout.plot.height() >= 2 * unit) break;
      unit *= 0.9;
    }
    return layout;
  }

  // Panels side by side share their plots' top and bottom, panels one above the other their
  // left and right: each gets the narrower span.
  static void Align(Layout& mine, Layout& other, bool side_by_side) {
    QRectF& a = mine.plot;
    QRectF& b = other.plot;
    if (side_by_side) {
      const double top = std::max(a.top(), b.top()), bottom = std::min(a.bottom(), b.bottom());
      a.setTop(top), b.setTop(top), a.setBottom(bottom), b.setBottom(bottom);
    } else {
      const double left = std::max(a.left(), b.left()), right = std::min(a.right(), b.right());
      a.setLeft(left), b.setLeft(left), a.setRight(right), b.setRight(right);
    }
  }

  void Relabel(Layout& l) const {
    const QFontMetricsF ticks(l.ticks);
    l.x_labels = Labels(x_, ticks, l.plot.width(), true, l.unit * 0.6);
    l.y_labels = Labels(y_, ticks, l.plot.height(), false, l.unit * 0.2);
  }

  void Draw(QGraphicsScene& scene, const Layout& layout) const {
    DrawGrid(scene, layout);
    DrawData(scene, layout);
    DrawTexts(scene, layout);
  }

 private:
  struct Polyline {
    QPen pen;
    std::vector<std::vector<Point>> parts;
  };
  struct Filled {
    QColor fill;
    QPen edge;
    std::vector<Point> outline;
  };
  struct Beyond {
    double x;
    bool above;
  };
  QPen Pen(const QColor& colour, double width, Qt::PenStyle style) const {
    QPen pen(colour);
    pen.setWidthF(width);  // in units of a 540-high figure's; scaled when drawn
    pen.setStyle(style);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
  }

  static QPen Scaled(QPen pen, double unit) {
    pen.setWidthF(pen.widthF() * unit / 14);
    return pen;
  }

  // The ticks of an axis with labels as far apart as they need: every tick gets its grid line,
  // every k-th its label, k the smallest that keeps labels from touching.
  static std::vector<std::pair<QString, double>> Labels(const Axis& axis, const QFontMetricsF& m,
                                                        double length, bool horizontal,
                                                        double gap) {
    std::vector<std::pair<QString, double>> all;
    double last = -1;
    for (const Tick& tick : axis.ticks) {
      const double at = axis.Place(tick.value);
      if (at <= last + 1e-9 || at < -1e-9 || at > 1 + 1e-9) continue;
      all.emplace_back(Text(tick.label), std::clamp(at, 0.0, 1.0));
      last = at;
    }
    for (std::size_t stride = 1; stride <= std::max<std::size_t>(1, all.size()); ++stride) {
      bool apart = true;
      for (std::size_t i = stride; i < all.size() && apart; i += stride) {
        const double from = all[i - stride].second * length, to = all[i].second * length;
        const double room =
            horizontal
                ? (m.horizontalAdvance(all[i - stride].first) + m.horizontalAdvance(all[i].first)) /
                      2
                : m.height();
        apart = to - from >= room + gap;
      }
      if (!apart) continue;
      std::vector<std::pair<QString, double>> kept;
      for (std::size_t i = 0; i < all.size(); i += stride) kept.push_back(all[i]);
      return kept;
    }
    return all.empty() ? all : std::vector<std::pair<QString, double>>{all.front()};
  }

  Layout LayOut(QRectF area, double unit) const {
    Layout l;
    l.unit = unit;
    l.area = area;
    const double pad = unit * 0.5;
    const double inner = area.width() - 2 * pad;
    l.title = Fit(title_, unit * 1.25, inner, 2);
    if (title_.isEmpty()) l.title.lines.clear();
    l.ticks = FontOf(unit);
    const QFontMetricsF ticks(l.ticks);
    l.tick_height = std::ceil(ticks.height()) + 1;  // as high as a text item's box

    // The legend in rows, as many entries to a row as fit.
    l.sample = unit * 2.4, l.gap = unit * 1.1;
    l.legend = Fit(QString(), unit, inner, 1);
    for (int shrunk = 0;; ++shrunk) {
      const double pixels = unit * std::pow(0.9, shrunk);
      l.legend.font = FontOf(pixels);
      const QFontMetricsF m(l.legend.font);
      l.legend.line_height = m.height() * 1.15;
      l.sample = m.height() * 2, l.gap = m.height() * 0.9;
      l.legend_widths.clear();
      double widest = 0;
      for (const LegendEntry& entry : legend_) {
        l.legend_widths.push_back(l.sample + m.height() * 0.35 + m.horizontalAdvance(entry.text));
        widest = std::max(widest, l.legend_widths.back());
      }
      if (widest <= inner || pixels <= 1) break;
    }
    l.legend_rows.clear();
    double row_width = 0;
    for (std::size_t i = 0; i < legend_.size(); ++i) {
      const double w = l.legend_widths[i];
      if (l.legend_rows.empty() || row_width + l.gap + w > inner) {
        l.legend_rows.emplace_back();
        row_width = -l.gap;
      }
      l.legend_rows.back().push_back(i);
      row_width += l.gap + w;
    }

    double y_label_width = 0;
    for (const Tick& tick : y_.ticks) {
      y_label_width = std::max(y_label_width, ticks.horizontalAdvance(Text(tick.label)));
    }
    const double axis_title = unit * 1.05;
    l.y_title = Fit(y_title_, axis_title, std::max(1.0, area.height() * 0.6), 1);
    const double left = pad + l.y_title.Height() + pad * 0.6 + y_label_width + pad * 0.6;
    const double last_x_label =
        x_.ticks.empty() ? 0 : ticks.horizontalAdvance(Text(x_.ticks.back().label)) / 2;
    const double right = pad + std::max(last_x_label, pad);
    const double plot_width = std::max(1.0, area.width() - left - right);
    l.x_title = Fit(x_title_, axis_title, plot_width, 1);
    const double legend_height =
        l.legend_rows.empty()
            ? 0
            : l.legend.line_height * static_cast<double>(l.legend_rows.size()) + pad;
    const double top = pad + l.title.Height() + (l.title.lines.empty() ? 0 : pad) +
                       l.tick_height / 2;  // the top label, centred on the axis' end
    // The labels of the x axis below the lowest of the y axis, which is centred on the corner.
    l.x_label_gap = l.tick_height / 2 + unit * 0.1;
    const double bottom =
        l.x_label_gap + l.tick_height + pad * 0.3 + l.x_title.Height() + pad + legend_height;
    l.plot = QRectF(area.left() + left, area.top() + top, plot_width,
                    std::max(1.0, area.height() - top - bottom));

    for (const Tick& t : x_.ticks) l.x_lines.push_back(x_.Place(t.value));
    for (const Tick& t : y_.ticks) l.y_lines.push_back(y_.Place(t.value));
    Relabel(l);
    return l;
  }

  static QPointF Map(const Layout& l, double x, double y) {
    return {l.plot.left() + x * l.plot.width(), l.plot.bottom() - y * l.plot.height()};
  }

  // Faint lines at 2, 3, ... 9 times each power of ten of a logarithmic axis.
  static std::vector<double> MinorLines(const Axis& axis) {
    std::vector<double> at;
    if (!axis.logarithmic) return at;
    const auto decades = static_cast<int>(std::ceil(std::log10(axis.high / axis.low) - 1e-9));
    for (int d = 0; d < decades && d < 400; ++d) {
      const double decade = axis.low * std::pow(10.0, d);
      for (int m = 2; m <= 9; ++m) {
        const double place = axis.Place(decade * m);
        if (place > 1) break;  // an axis that ends at N, inside its last decade
        at.push_back(place);
      }
    }
    return at;
  }

  void DrawGrid(QGraphicsScene& scene, const Layout& l) const {
    const QPen minor(kMinorGrid, std::max(0.5, l.unit / 16));
    const QPen major(kGrid, std::max(0.5, l.unit / 14));
    for (const double x : MinorLines(x_)) scene.addLine(QLineF(Map(l, x, 0), Map(l, x, 1)), minor);
    for (const double y : MinorLines(y_)) scene.addLine(QLineF(Map(l, 0, y), Map(l, 1, y)), minor);
    for (const double x : l.x_lines) {
      if (x >= 0 && x <= 1) scene.addLine(QLineF(Map(l, x, 0), Map(l, x, 1)), major);
    }
    for (const double y : l.y_lines) {
      if (y >= 0 && y <= 1) scene.addLine(QLineF(Map(l, 0, y), Map(l, 1, y)), major);
    }
  }

  void DrawData(QGraphicsScene& scene, const Layout& l) const {
    for (const Filled& area : areas_) {
      QPolygonF polygon;
      for (const Point& p : area.outline) polygon << Map(l, p.x, p.y);
      scene.addPolygon(polygon, Scaled(area.edge, l.unit), area.fill);
    }
    for (const Polyline& line : lines_) {
      for (const std::vector<Point>& part : line.parts) {
        QPainterPath path;
        for (std::size_t i = 0; i < part.size(); ++i) {
          const QPointF p = Map(l, part[i].x, part[i].y);
          if (i == 0) {
            path.moveTo(p);
          } else {
            path.lineTo(p);
          }
        }
        scene.addPath(path, Scaled(line.pen, l.unit));
      }
    }
    const double size = l.unit * 0.55;
    for (const Beyond& b : beyond_) {
      const QPointF edge = Map(l, b.x, b.above ? 1 : 0);
      scene.addPolygon(Triangle(edge, size, b.above), Qt::NoPen, beyond_colour_);
    }
    const QPen axis(kAxisLine, std::max(0.5, l.unit / 12));
    scene.addLine(QLineF(Map(l, 0, 0), Map(l, 1, 0)), axis);
    scene.addLine(QLineF(Map(l, 0, 0), Map(l, 0, 1)), axis);
  }

  void DrawTexts(QGraphicsScene& scene, const Layout& l) const {
    const double pad = l.unit * 0.5;
    const QFontMetricsF ticks(l.ticks);
    const double right_end = scene.sceneRect().right();
    double y = l.area.top() + pad;
    for (const QString& line : l.title.lines) {
      const double w = QFontMetricsF(l.title.font).horizontalAdvance(line);
      AddText(scene, line, l.title.font, {l.plot.center().x() - w / 2, y});
      y += l.title.line_height;
    }
    for (const auto& [text, at] : l.x_labels) {
      const double w = ticks.horizontalAdvance(text);
      const double left = std::clamp(Map(l, at, 0).x() - w / 2, 0.0, std::max(0.0, right_end - w));
      AddText(scene, text, l.ticks, {left, l.plot.bottom() + l.x_label_gap});
    }
    for (const auto& [text, at] : l.y_labels) {
      const double w = ticks.horizontalAdvance(text);
      AddText(scene, text, l.ticks,
              {l.plot.left() - pad * 0.6 - w, Map(l, 0, at).y() - l.tick_height / 2});
    }
    const double x_title_top = l.plot.bottom() + l.x_label_gap + l.tick_height + pad * 0.3;
    for (const QString& line : l.x_title.lines) {
      const double w = QFontMetricsF(l.x_title.font).horizontalAdvance(line);
      AddText(scene, line, l.x_title.font, {l.plot.center().x() - w / 2, x_title_top});
    }
    for (const QString& line : l.y_title.lines) {
      const double w = QFontMetricsF(l.y_title.font).horizontalAdvance(line);
      AddText(scene, line, l.y_title.font, {l.area.left() + pad, l.plot.center().y() + w / 2},
              true);
    }

    // The legend under the x axis' title, each row centred under the plot.
    const QFontMetricsF m(l.legend.font);
    double row_top = x_title_top + l.x_title.Height() + pad;
    for (const std::vector<std::size_t>& row : l.legend_rows) {
      double width = -l.gap;
      for (const std::size_t i : row) width += l.gap + l.legend_widths[i];
      double x = std::max(l.area.left() + pad,
                          std::min(l.plot.center().x() - width / 2, l.area.right() - pad - width));
      const double middle = row_top + m.height() / 2;
      for (const std::size_t i : row) {
        const LegendEntry& entry = legend_[i];
        switch (entry.sample) {
          case LegendEntry::Sample::kLine:
            scene.addLine(QLineF(x, middle, x + l.sample, middle), Scaled(entry.pen, l.unit));
            break;
          case LegendEntry::Sample::kArea:
            scene.addRect(QRectF(x, middle - m.height() * 0.35, l.sample, m.height() * 0.7),
                          Scaled(entry.pen, l.unit), entry.brush);
            break;
          case LegendEntry::Sample::kMarker:
            scene.addPolygon(Triangle(QPointF(x + l.sample / 2, middle - m.height() * 0.3),
                                      m.height() * 0.55, true),
                             Qt::NoPen, entry.brush);
            break;
        }
        AddText(scene, entry.text, l.legend.font, {x + l.sample + m.height() * 0.35, row_top});
        x += l.legend_widths[i] + l.gap;
      }
      row_top += l.legend.line_height;
    }
  }

  QString title_;
  Axis x_, y_;
  QString x_title_, y_title_;
  std::vector<Polyline> lines_;
  std::vector<Filled> areas_;
  std::vector<Beyond> beyond_;
  QColor beyond_colour_;
  std::vector<LegendEntry> legend_;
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

// The figure's title, plain text, centred on up to three lines at the top; a title longer than
// those lines hold ends in "…" (the document's own title keeps it whole). Returns the height it
// takes.
double FigureTitle(Figure& figure, double unit) {
  const double width = figure.size.width() - unit;
  const double pixels = unit * 1.5;
  // Only what the lines can show is laid out, so that a long title costs no more than a short.
  const auto most = static_cast<qsizetype>(kTitleLines * width / std::max(1.0, pixels * 0.2)) + 1;
  QString shown = figure.title.left(most);
  shown.replace(QLatin1Char('\t'), QLatin1Char(' '));
  shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
  shown.replace(QLatin1Char('\r'), QLatin1Char(' '));
  Fitted fitted = Fit(shown, pixels, width, kTitleLines, unit);
  const QFontMetricsF metrics(fitted.font);
  if (static_cast<int>(fitted.lines.size()) > kTitleLines || shown.size() < figure.title.size()) {
    fitted.lines.resize(std::min<std::size_t>(fitted.lines.size(), kTitleLines));
    fitted.lines.back() =
        metrics.elidedText(fitted.lines.back() + QStringLiteral(" …"), Qt::ElideRight, width);
  }
  double y = unit * 0.4;
  for (QString& line : fitted.lines) {
    line = metrics.elidedText(line, Qt::ElideRight, width);  // a single word wider than the plot
    const double w = metrics.horizontalAdvance(line);
    AddText(*figure.scene, line, fitted.font, {(figure.size.width() - w) / 2, y});
    y += fitted.line_height;
  }
  return y + unit * 0.2;
}

// Sizes follow the panels' size, so that a larger figure is not just more empty space, and a
// narrow one has room for its texts.
double UnitOf(double panel_width, double panel_height) {
  return std::max(6.0, std::min(panel_width / 30, panel_height / 35));
}

}  // namespace

Figure ConvergenceFigure(const std::vector<TracePoint>& rows, const std::string& title,
                         QSize size) {
  // The rows in the order of n, as a trace edited by hand may not have them.
  std::vector<TracePoint> trace = rows;
  std::stable_sort(trace.begin(), trace.end(),
                   [](const TracePoint& a, const TracePoint& b) { return a.n < b.n; });
  Figure figure = NewFigure(title, size);
  // Side by side on a wide figure, one above the other on a tall one.
  const bool side_by_side = size.width() >= size.height();
  const double panel_width = side_by_side ? size.width() / 2.0 : size.width();
  const double rough_height = side_by_side ? size.height() : size.height() / 2.0;
  const double unit = UnitOf(panel_width, rough_height);
  const double top = FigureTitle(figure, unit);
  const double panel_height = side_by_side ? size.height() - top : (size.height() - top) / 2;
  const QRectF first(0, top, panel_width, panel_height);
  const QRectF second =
      side_by_side ? first.translated(panel_width, 0) : first.translated(0, panel_height);
  const double first_n = trace.front().n, last_n = trace.back().n;
  // Up to N itself: no empty room after the last point, no label squeezed at the end.
  const Axis x = LogAxis(std::min(first_n, 1.0), std::max(last_n, 10.0), false);
  const QString n_title = QStringLiteral("n, the points so far");

  // S and its band, on the scale of the last three decades: the early points, which wander
  // widely, leave the panel at a mark rather than flatten the rest.
  double low = kExpected, high = kExpected;
  for (const TracePoint& p : trace) {
    if (p.n < last_n / 1000) continue;
    low = std::min({low, p.s, p.low});
    high = std::max({high, p.s, p.high});
  }
  Panel estimate_panel(QStringLiteral("The estimate S = 2M/n"), x, n_title,
                       LinearAxis(low, high, 6), QStringLiteral("S"));
  {
    Panel& panel = estimate_panel;
    std::vector<std::pair<double, double>> upper, lower, estimate;
    upper.reserve(trace.size()), lower.reserve(trace.size()), estimate.reserve(trace.size());
    for (const TracePoint& p : trace) {
      upper.emplace_back(p.n, p.high);
      lower.emplace_back(p.n, p.low);
      estimate.emplace_back(p.n, p.s);
    }
    QColor fill = kBlue;
    fill.setAlpha(55);
    panel.Area(QStringLiteral("its 95% interval"), fill, Qt::NoPen, upper, lower);
    panel.Line(QStringLiteral("S"), kBlue, 2, Qt::SolidLine, estimate);
    panel.Line(QStringLiteral("true value 0.9999"), kOrange, 2, Qt::DashLine,
               {{x.low, kExpected}, {x.high, kExpected}});
    panel.MarkBeyond(QStringLiteral("S beyond the panel"), kBlue, estimate);
  }

  // |S - 0.9999| beside 1.96 σ/√n: the line of slope -1/2 that 95% of runs stay under.
  const double lowest_bound = 1.96 * TrueSd(x.high);
  double smallest = lowest_bound / 10, largest = 1.96 * TrueSd(x.low);
  for (const TracePoint& p : trace) {
    if (p.distance > 0) smallest = std::min(smallest, std::max(p.distance, lowest_bound / 1000));
    largest = std::max(largest, p.distance);
  }
  const Axis y = LogAxis(smallest * 0.9, largest);  // a value on a power of ten above the floor
  Panel distance_panel(QStringLiteral("|S − 0.9999|, σ = 2√(p(1 − p))"), x, n_title, y,
                       QStringLiteral("|S − 0.9999|"));
  {
    Panel& panel = distance_panel;
    std::vector<std::pair<double, double>> distance;
    distance.reserve(trace.size());
    for (const TracePoint& p : trace) {
      // A checkpoint exactly at 0.9999 has no place on a logarithmic axis: it goes to the floor.
      distance.emplace_back(p.n, std::max(p.distance, y.low));
    }
    panel.Line(QStringLiteral("|S − 0.9999|"), kBlue, 1.5, Qt::SolidLine, distance);
    panel.Line(QStringLiteral("1.96 σ/√n"), kOrange, 2, Qt::DashLine,
               {{x.low, 1.96 * TrueSd(x.low)}, {x.high, 1.96 * TrueSd(x.high)}});
    panel.Line(QStringLiteral("σ/√n"), kGreen, 1.5, Qt::DotLine,
               {{x.low, TrueSd(x.low)}, {x.high, TrueSd(x.high)}});
  }
  Panel::Layout estimate_layout = estimate_panel.Plan(first, unit);
  Panel::Layout distance_layout = distance_panel.Plan(second, unit);
  Panel::Align(estimate_layout, distance_layout, side_by_side);
  estimate_panel.Relabel(estimate_layout);
  distance_panel.Relabel(distance_layout);
  estimate_panel.Draw(*figure.scene, estimate_layout);
  distance_panel.Draw(*figure.scene, distance_layout);
  return figure;
}

Figure HistogramFigure(const Estimates& estimates, const std::string& title, QSize size) {
  Figure figure = NewFigure(title, size);
  const double unit = UnitOf(size.width() / 1.5, size.height());
  const double top = FigureTitle(figure, unit);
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
  // The curve's height over a bin of the histogram's width; a bin cannot hold more than every
  // run, however wide it is beside σ.
  const double peak =
      theory ? std::min(count * h.width / (sd * std::sqrt(2 * std::numbers::pi)), count) : 0;

  const Axis x = LinearAxis(left, right, 8);
  const Axis y = LinearAxis(0, std::max(static_cast<double>(tallest), peak) * 1.08, 6, true);
  Panel panel({}, x, QStringLiteral("S, the estimate of one run"), y,
              QStringLiteral("runs in the bin"));

  // The bars as one stepped outline filled down to zero.
  std::vector<std::pair<double, double>> outline, base;
  outline.emplace_back(h.low, 0);
  for (std::size_t i = 0; i < h.counts.size(); ++i) {
    const double from = 2 * (h.low / 2 + h.width / 2 * static_cast<double>(i));
    const double to = 2 * (h.low / 2 + h.width / 2 * static_cast<double>(i + 1));
    const auto c = static_cast<double>(h.counts[i]);
    outline.emplace_back(from, c);
    outline.emplace_back(std::isfinite(to) ? to : right_edge, c);
  }
  outline.emplace_back(right_edge, 0);
  QColor fill = kBlue;
  fill.setAlpha(110);
  QPen edge(kBlue);
  edge.setWidthF(1);
  panel.Area(QString("%1 runs").arg(values.size()), fill, edge, outline, {});

  if (theory) {
    std::vector<std::pair<double, double>> curve;
    constexpr int kSteps = 240;
    curve.reserve(kSteps + 1);
    for (int i = 0; i <= kSteps; ++i) {
      const double v = 2 * (x.low / 2 + (x.high / 2 - x.low / 2) * i / kSteps);
      const double z = (v - kExpected) / sd;
      curve.emplace_back(v, peak * std::exp(-z * z / 2));
    }
    panel.Line(QString("normal curve for p = 0.49995: σ = %1").arg(Text(Significant(sd, 3))),
               Qt::black, 1.5, Qt::SolidLine, curve);
  }

  // The observed mean as a line, one standard deviation to each side as a bar across it.
  const double bar = y.high * 0.93;
  panel.Line(QString("mean %1 ± sd %2")
                 .arg(Text(Significant(spread.mean, 5)), Text(Significant(spread.sd, 3))),
             kGreen, 2, Qt::SolidLine, {{spread.mean, 0}, {spread.mean, bar}});
  if (spread.sd > 0) {
    // Its ends in halves, where mean ± sd would leave the range of a double.
    constexpr double kMax = std::numeric_limits<double>::max();
    const double half_from = spread.mean / 2 - spread.sd / 2;
    const double half_to = spread.mean / 2 + spread.sd / 2;
    const double from = std::fabs(half_from) <= kMax / 2 ? 2 * half_from : -kMax;
    const double to = std::fabs(half_to) <= kMax / 2 ? 2 * half_to : kMax;
    panel.Line({}, kGreen, 2, Qt::SolidLine,
               {{from, bar * 0.97},
                {from, bar * 1.03},
                {from, bar},
                {to, bar},
                {to, bar * 1.03},
                {to, bar * 0.97}});
  }
  panel.Line(QStringLiteral("true value 0.9999"), kOrange, 2, Qt::DashLine,
             {{kExpected, 0}, {kExpected, y.high}});
  panel.Draw(*figure.scene, panel.Plan(QRectF(0, top, size.width(), size.height() - top), unit));
  return figure;
}

}  // namespace plot
