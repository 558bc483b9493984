/*
 * Turns lines of text into the points of a convergence curve or a list of estimates, and works out
 * bins, mean and standard deviation for such a list. Both readers pull lines from a LineSource and
 * hand them to ParseLine, which sorts each into a Kind by its content; the reader then keeps it,
 * passes over it or stops with an error naming the line. Between lines a reader carries the last
 * CSV header seen and what it has kept so far. Trace rows are thinned by TraceRows as they arrive.
 * MakeHistogram and SpreadOf work on plain values and do not depend on the readers.
 */
#include "plot/plot_data.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonParseError>
#include <QtCore/QJsonValue>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <string_view>

#include "study/facts.h"
#include "study/summaries.h"

namespace plot {

namespace {

// Stands in the distance of a trace row whose M is missing or unusable; rows with a good M go
// through ExactDistance instead.
constexpr double kExpected = study::kExpectedEstimate;

base::Error Refused(std::size_t line, const std::string& why) {
  return {kInputError, "line " + std::to_string(line) + " " + why};
}

// Carries a reason without its line number, which the parsers do not know. The readers take the
// message out again and pass it to Refused.
base::Error Unusable(std::string why) {
  return {kInputError, std::move(why)};
}

// A number as mcarea-cli prints one: plain decimal or exponent form, the decimal point possibly
// a comma. Independent of the C locale, which the toolkit sets from the environment.
enum class NumberKind { kNone, kFinite, kNotFinite };
struct Number {
  NumberKind kind = NumberKind::kNone;
  double value = 0;  // where finite
};
// The whole field has to be consumed: "0,5" gives 0.5, but "1,234.5" becomes "1.234.5", stops at
// the second point and is no number. Leading blanks and a plus sign are not accepted either, since
// from_chars takes neither.
Number ParseNumber(std::string_view field) {
  std::string text(field);
  std::replace(text.begin(), text.end(), ',', '.');
  const char* end = text.data() + text.size();
  double value = 0;
  const auto [stop, problem] = std::from_chars(text.data(), end, value);
  if (stop != end || text.empty()) return {};
  // from_chars reads "inf" and "nan" as numbers, hence the isfinite test beside the range error.
  // Both cases are kept apart from kNone so that ParseLine can tell an unusable estimate from a
  // line of another kind.
  if (problem == std::errc::result_out_of_range || !std::isfinite(value)) {
    return {NumberKind::kNotFinite};
  }
  return problem == std::errc() ? Number{NumberKind::kFinite, value} : Number{};
}

// A missing key, a string and a null all give none, because only a JSON number passes isDouble.
std::optional<double> FiniteJson(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (!value.isDouble() || !std::isfinite(value.toDouble())) return std::nullopt;
  return value.toDouble();
}

// |2M/n - 0.9999| from whole numbers, exact before the one rounding of the division.
double ExactDistance(double m, double n) {
  // The casts need whole numbers within the range of int64, so callers check m and n with WholeIn
  // first.
  return std::fabs(study::Deviation(static_cast<std::int64_t>(m), static_cast<std::int64_t>(n)));
}

// A NaN fails the comparisons and so is never whole. The bounds are inclusive.
bool WholeIn(double v, double low, double high) {
  return v >= low && v <= high && v == std::floor(v);
}

// What one line of mcarea-cli's output is.
enum class Kind { kTraceHeader, kTraceRow, kRunReport, kSummary, kEstimate, kStatsLine, kOther };

// What the fields hold depends on kind: point belongs to a trace row, estimate to a plain number
// or a run report, points to a run report alone. An untouched Parsed is kOther with usable in
// order, meaning a line that was not recognised and has no more specific reason.
struct Parsed {
  Kind kind = Kind::kOther;
  base::Status usable;  // or why a line of a known kind cannot be used
  TracePoint point;
  std::optional<double> estimate;
  std::optional<std::int64_t> points;
};

// A line that mcarea-cli --stats writes after S: a run's figures, or a series' summary.
bool IsStatsLine(std::string_view line) {
  const std::size_t colon = line.find(": ");
  if (colon == std::string_view::npos) return false;
  // The label must match in full up to the first colon and blank; what follows it is not looked
  // at.
  const std::string_view key = line.substr(0, colon);
  const auto labelled = [&](const study::Figure& figure) { return key == figure.label; };
  return std::any_of(std::begin(study::kRunFigures), std::end(study::kRunFigures), labelled) ||
         std::any_of(std::begin(study::kSummaryFigures), std::end(study::kSummaryFigures),
                     labelled) ||
         labelled(study::kSeriesRuns);
}

// The order of the tests decides the kind: a format that is not read is refused before any other
// key counts, then "summary" wins over "S_value", and only an object with neither is tried as a
// trace row. Valid JSON that fits none of these stays kOther.
Parsed ParseJson(std::string_view line) {
  Parsed p;
  QJsonParseError error{};
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(line.data(), static_cast<qsizetype>(line.size())), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    std::string why = "is not valid JSON";
    if (error.error != QJsonParseError::NoError) {
      // The parser's offset counts from 0, the message from 1.
      why += " (" + error.errorString().toStdString() + " at byte " +
             std::to_string(error.offset + 1) + ")";
    }
    p.usable = Unusable(std::move(why));
    return p;
  }
  const QJsonObject object = document.object();
  // An object without a format is accepted, and its other keys decide what it is.
  if (object.contains(QLatin1String("format"))) {
    const QJsonValue format = object.value(QLatin1String("format"));
    if (!format.isDouble() ||
        (format.toDouble() != 1 && format.toDouble() != 2 && format.toDouble() != 3)) {
      p.usable = Unusable("has a format this mcarea-plot does not read (it reads formats 1 to 3)");
      return p;
    }
  }
  if (object.contains(QLatin1String("summary"))) {
    p.kind = Kind::kSummary;
    return p;
  }
  // The key's presence alone makes this a run report, even where its value is null, so that a
  // failed run is reported as such and not as an unknown line.
  if (object.contains(QLatin1String("S_value"))) {
    p.kind = Kind::kRunReport;
    p.estimate = FiniteJson(object, "S_value");
    const std::optional<double> n = FiniteJson(object, "N_value");
    // Bounding N by the largest int32 also makes the cast below exact.
    if (n && WholeIn(*n, 1, std::numeric_limits<std::int32_t>::max())) {
      p.points = static_cast<std::int64_t>(*n);
    }
    if (!p.estimate || !p.points) {
      const QJsonValue failure = object.value(QLatin1String("error"));
      const std::string message =
          failure.isObject()
              ? failure.toObject().value(QLatin1String("message")).toString().toStdString()
              : std::string("N is below 1");
      p.usable = Unusable("is a run without an estimate: " + message);
      // An S without a usable N is dropped too, so a report that is not usable never carries an
      // estimate.
      p.estimate.reset();
    }
    return p;
  }
  const std::optional<double> n = FiniteJson(object, "n"), s = FiniteJson(object, "S"),
                              low = FiniteJson(object, "ci95_low"),
                              high = FiniteJson(object, "ci95_high"), m = FiniteJson(object, "M");
  // M is not required here; without it the row is still drawn, with a distance computed from S.
  if (n && s && low && high) {
    p.kind = Kind::kTraceRow;
    if (!WholeIn(*n, 1, std::numeric_limits<std::int32_t>::max())) {
      p.usable = Unusable("is a trace row with a count of points below 1 or too large");
      return p;
    }
    // M counts points out of n, so a value above n or with a fraction is ignored and the distance
    // falls back on S as printed, with whatever rounding that has.
    const bool exact = m && WholeIn(*m, 0, *n);
    p.point = {*n, *s, *low, *high, exact ? ExactDistance(*m, *n) : std::fabs(*s - kExpected)};
  }
  return p;
}

// The columns of a trace's CSV header.
struct Columns {
  // A name's position here is the position of its field in each row, so the columns may come in
  // any order and further ones are ignored. Where a name is repeated, Find gives the first.
  std::vector<std::string> names;
  std::optional<std::size_t> Find(const std::string& name) const {
    const auto at = std::find(names.begin(), names.end(), name);
    if (at == names.end()) return std::nullopt;
    return static_cast<std::size_t>(at - names.begin());
  }
  bool IsTrace() const { return Find("n") && Find("S") && Find("ci95_low") && Find("ci95_high"); }
};

// A line with k commas gives k + 1 fields, empty ones included, which keeps the positions in step
// with the header; a trailing comma adds an empty last field. The fields are views into line and
// must not outlive it.
std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

Parsed ParseCsvRow(std::string_view line, const Columns& columns) {
  Parsed p;
  const std::vector<std::string_view> fields = Split(line);
  // None if the header lacks the column, the row is too short or the field is not a finite number.
  const auto field = [&](const char* name) -> std::optional<double> {
    const std::optional<std::size_t> at = columns.Find(name);
    if (!at || *at >= fields.size()) return std::nullopt;
    const Number number = ParseNumber(fields[*at]);
    if (number.kind != NumberKind::kFinite) return std::nullopt;
    return number.value;
  };
  const std::optional<double> read_n = field("n"), read_s = field("S"),
                              read_low = field("ci95_low"), read_high = field("ci95_high");
  // Kind is still kOther at this point, so ReadTrace reports such a line as not being a trace row.
  if (!read_n || !read_s || !read_low || !read_high) return p;
  const double n = *read_n, s = *read_s, low = *read_low, high = *read_high;
  const std::optional<double> m = field("M");
  p.kind = Kind::kTraceRow;
  if (!WholeIn(n, 1, std::numeric_limits<std::int32_t>::max())) {
    p.usable = Unusable("is a trace row with a count of points below 1 or too large");
    return p;
  }
  const bool exact = m && WholeIn(*m, 0, n);
  p.point = {n, s, low, high, exact ? ExactDistance(*m, n) : std::fabs(s - kExpected)};
  return p;
}

// Reads one line, a CSV header changing how the next ones read.
Parsed ParseLine(std::string_view line, Columns& columns) {
  // front() needs a line that is not empty, which LineSource::Next promises.
  if (line.front() == '{') return ParseJson(line);
  Parsed p;
  // Trying the whole line as a number first cannot swallow a CSV row: a trace has at least four
  // columns, so its rows hold three commas or more, and ParseNumber would see several decimal
  // points.
  const Number number = ParseNumber(line);
  switch (number.kind) {
    case NumberKind::kFinite:
      p.kind = Kind::kEstimate;
      p.estimate = number.value;
      return p;
    case NumberKind::kNotFinite:
      p.kind = Kind::kEstimate;
      // At most 40 characters are quoted, so that a very long line does not fill the message.
      p.usable = Unusable("holds " + std::string(line.substr(0, 40)) + ", not a finite number");
      return p;
    case NumberKind::kNone:
      break;
  }
  if (IsStatsLine(line)) {
    p.kind = Kind::kStatsLine;
    return p;
  }
  Columns header;
  for (const std::string_view name : Split(line)) header.names.emplace_back(name);
  if (header.IsTrace()) {
    // A later header replaces the earlier one, as when traces are joined end to end.
    columns = std::move(header);
    p.kind = Kind::kTraceHeader;
    return p;
  }
  // Before the first header columns is empty and this fails, so CSV rows without a header are not
  // recognised.
  if (columns.IsTrace()) return ParseCsvRow(line, columns);
  return p;
}

// The rows of a trace that a plot can show, kept as they are read: a plot is at most 4000 units
// wide, and its axis of n spans a decade at least, so that of the rows within a 1/8000 of a
// decade only those with the least and the greatest n and S can make a difference. However many
// rows come in, at most four times 8000 a decade are kept.
class TraceRows {
 public:
  void Add(const TracePoint& row) {
    // n must be at least 1 for the logarithm, as both row parsers ensure. For example, n from
    // 100000 to 100028 share bucket 40000, while 100029 falls into the next; at small n
    // neighbouring counts are further apart than a bucket, and no row is lost to thinning.
    const auto bucket = static_cast<std::int64_t>(std::floor(std::log10(row.n) * kPerDecade));
    const auto [at, added] = buckets_.try_emplace(bucket, Kept{row, row, row, row});
    if (added) return;
    Kept& kept = at->second;
    // The comparisons are strict, so of rows with equal values the one read first stays. Rows may
    // arrive in any order of n.
    if (row.n < kept.first.n) kept.first = row;
    if (row.n > kept.last.n) kept.last = row;
    if (row.s < kept.lowest.s) kept.lowest = row;
    if (row.s > kept.highest.s) kept.highest = row;
  }
  bool empty() const { return buckets_.empty(); }

  // The kept rows in the order of n, each once.
  std::vector<TracePoint> Rows() const {
    std::vector<TracePoint> rows;
    for (const auto& [bucket, kept] : buckets_) {
      std::vector<TracePoint> group;
      for (const TracePoint* row : {&kept.first, &kept.lowest, &kept.highest, &kept.last}) {
        // One row can fill several of the four places; a bucket that saw a single row holds it
        // four times and gives it back once.
        const bool seen = std::any_of(group.begin(), group.end(),
                                      [&](const TracePoint& r) { return Same(r, *row); });
        if (!seen) group.push_back(*row);
      }
      // The lowest S may come after the highest in n, so the group is sorted. The map already runs
      // through the buckets in rising order, so appending group after group leaves the whole
      // result sorted.
      std::stable_sort(group.begin(), group.end(),
                       [](const TracePoint& a, const TracePoint& b) { return a.n < b.n; });
      rows.insert(rows.end(), group.begin(), group.end());
    }
    return rows;
  }

 private:
  static constexpr double kPerDecade = 8000;
  struct Kept {
    TracePoint first, last, lowest, highest;
  };
  static bool Same(const TracePoint& a, const TracePoint& b) {
    return a.n == b.n && a.s == b.s && a.low == b.low && a.high == b.high &&
           a.distance == b.distance;
  }
  std::map<std::int64_t, Kept> buckets_;
};

// Ends the refusals of ReadTrace that concern another output of mcarea-cli; kDrawTrace does the
// same for ReadEstimates.
constexpr const char* kDrawEstimates =
    " (draw estimates with --histogram; mcarea-cli --trace FILE writes a trace)";
constexpr const char* kDrawTrace = " (draw a trace without --histogram)";

}  // namespace

std::optional<Line> TextLines::Next() {
  while (at_ < text_.size()) {
    std::size_t stop = text_.find('\n', at_);
    if (stop == std::string_view::npos) stop = text_.size();
    Line line{++number_, text_.substr(at_, stop - at_)};
    // After a last line without a line end this goes one past the size, which the loop condition
    // takes as the end. For "a\n\nb" the lines returned are 1 and 3.
    at_ = stop + 1;
    if (!line.text.empty() && line.text.back() == '\r') line.text.remove_suffix(1);
    if (!line.text.empty()) return line;
  }
  return std::nullopt;
}

base::Result<std::vector<TracePoint>> ReadTrace(const std::string& text) {
  TextLines lines(text);
  return ReadTrace(lines);
}

base::Result<Estimates> ReadEstimates(const std::string& text) {
  TextLines lines(text);
  return ReadEstimates(lines);
}

base::Result<std::vector<TracePoint>> ReadTrace(LineSource& lines) {
  TraceRows points;
  Columns columns;
  while (const std::optional<Line> next = lines.Next()) {
    const Line& line = *next;
    const Parsed p = ParseLine(line.text, columns);
    if (p.kind == Kind::kTraceHeader) continue;
    // The report of the traced run, as --json --trace - writes it after the rows.
    if (p.kind == Kind::kRunReport && !points.empty()) continue;
    // Tested before usable, so that a failed run's report is also answered with the hint to
    // --histogram instead of the run's own error.
    if (p.kind == Kind::kRunReport) {
      return Refused(line.number, std::string("is the report of a run (--json), not a trace row") +
                                      kDrawEstimates);
    }
    if (!p.usable) return Refused(line.number, p.usable.Failure().message);
    switch (p.kind) {
      case Kind::kTraceRow:
        points.Add(p.point);
        continue;
      case Kind::kEstimate:
        return Refused(line.number,
                       std::string("is an estimate, not a trace row") + kDrawEstimates);
      case Kind::kSummary:
        return Refused(line.number,
                       std::string("is the summary of repeated runs (--repeat --json), not a "
                                   "trace row") +
                           kDrawEstimates);
      case Kind::kStatsLine:
        return Refused(line.number,
                       std::string("is a line of --stats, not a trace row") + kDrawEstimates);
      default:
        return Refused(line.number, "is not a trace row");
    }
  }
  if (points.empty()) return base::Error{kInputError, "the trace has no rows"};
  return points.Rows();
}

base::Result<Estimates> ReadEstimates(LineSource& lines) {
  Estimates estimates;
  bool all_known = true;  // every estimate came with the N of its run
  Columns columns;
  while (const std::optional<Line> next = lines.Next()) {
    const Line& line = *next;
    const Parsed p = ParseLine(line.text, columns);
    // Headers and rows are refused before usable is looked at, so a trace row with a bad n still
    // gets the hint about traces.
    if (p.kind == Kind::kTraceHeader) {
      return Refused(line.number,
                     std::string("is the header of a trace, not an estimate") + kDrawTrace);
    }
    if (p.kind == Kind::kTraceRow) {
      return Refused(line.number, std::string("is a trace row, not an estimate") + kDrawTrace);
    }
    // A run that failed ends the reading here; it is not skipped, so no histogram silently leaves
    // runs out.
    if (!p.usable) return Refused(line.number, p.usable.Failure().message);
    if (p.kind == Kind::kSummary || p.kind == Kind::kStatsLine) continue;
    if (!p.estimate) return Refused(line.number, "is not an estimate");
    // Checked before the value is added, so exactly kMostEstimates are accepted and the next one
    // is refused.
    if (estimates.values.size() == kMostEstimates) {
      return Refused(line.number, "is one estimate more than the " +
                                      std::to_string(kMostEstimates) +
                                      " a histogram reads (a series of mcarea-cli has at most "
                                      "1000000)");
    }
    estimates.values.push_back(*p.estimate);
    // Once false this stays false: reports with N 1000, 1000 and 500 end without a common N, and
    // so does a mix of reports and plain numbers, which carry no N.
    if (!p.points || (estimates.points && *estimates.points != *p.points)) all_known = false;
    if (all_known) estimates.points = p.points;
  }
  if (!all_known) estimates.points.reset();
  if (estimates.values.empty()) return base::Error{kInputError, "there are no estimates"};
  return estimates;
}

Histogram MakeHistogram(const std::vector<double>& values, std::optional<std::int64_t> points) {
  Histogram h;
  if (values.empty()) return h;
  const auto [lowest_at, highest_at] = std::minmax_element(values.begin(), values.end());
  const double lowest = *lowest_at, highest = *highest_at;
  // The square root of the count, rounded up and held between 1 and 60: 100 values ask for 10
  // bins, 3600 or more for 60.
  const int bins_wanted = static_cast<int>(
      std::clamp(std::ceil(std::sqrt(static_cast<double>(values.size()))), 1.0, 60.0));

  // On the grid of the estimates 2M/N: whole steps of 2/N per bin, edges between the steps.
  if (points && *points >= 1) {
    const double step = 2.0 / static_cast<double>(*points);
    const auto grid = [&](double v) { return std::llround(v / step); };
    const bool on_grid = std::all_of(values.begin(), values.end(), [&](double v) {
      // The range test comes first, so that llround is only given quotients between 0 and N. The
      // tolerance is a millionth of a step; a single value off the grid, as with a wrong N, sends
      // all of them to the general method below.
      return v >= 0 && v <= 2 && std::fabs(v / step - static_cast<double>(grid(v))) < 1e-6;
    });
    if (on_grid) {
      const std::int64_t first = grid(lowest), cells = grid(highest) - first + 1;
      // Rounded up, so there are never more bins than wanted. With N = 1000 and 100 values from
      // 0.96 to 1.04, the steps 480 to 520 make 41 cells, 5 to a bin, in 9 bins; the last bin then
      // reaches past the highest value.
      const std::int64_t per_bin = (cells + bins_wanted - 1) / bins_wanted;
      // Half a step below the lowest value, so that each possible estimate lies inside a bin and
      // not on an edge: 479.5 steps of 0.002 start the example at 0.959.
      h.low = (static_cast<double>(first) - 0.5) * step;
      h.width = static_cast<double>(per_bin) * step;
      h.counts.assign(static_cast<std::size_t>((cells + per_bin - 1) / per_bin), 0);
      for (const double v : values)
        ++h.counts[static_cast<std::size_t>((grid(v) - first) / per_bin)];
      return h;
    }
  }

  // Any finite values: halves keep every difference inside the range of a double, and the width
  // has a floor of a millionth of a millionth, relative to the values' size, so that even a
  // span of one step of the smallest double makes sensible bins.
  const double half_low = lowest / 2, half_span = highest / 2 - half_low;
  const double magnitude = std::max(std::fabs(lowest), std::fabs(highest)) / 2;
  const double half_floor = std::max(magnitude, 1.0) * 0.5e-12;
  // With equal values the span is 0 and the floor alone sets the width, which also keeps the
  // divisions by half_width below defined.
  const double half_width = std::max(half_span / bins_wanted, half_floor);
  const auto bins = static_cast<std::size_t>(
      std::clamp(std::ceil(half_span / half_width), 1.0, static_cast<double>(bins_wanted)));
  // A single bin is centred on the values, unless that would leave the range of a double.
  const double centred = half_low - (half_width * static_cast<double>(bins) - half_span) / 2;
  // Spare width is shared between both sides: if all values are 5, the one bin is 2.5e-12 wide and
  // starts 1.25e-12 below 5.
  h.low = std::fabs(centred) <= std::numeric_limits<double>::max() / 2 ? 2 * centred : lowest;
  h.width = std::min(2 * half_width, std::numeric_limits<double>::max());
  h.counts.assign(bins, 0);
  const double half_start = h.low / 2;
  for (const double v : values) {
    const double at = std::floor((v / 2 - half_start) / half_width);
    // The highest value can fall on the upper edge of the last bin: four values from 0 to 10 make
    // two bins of 5, and 10 gives index 2, which is clamped to 1.
    ++h.counts[static_cast<std::size_t>(std::clamp(at, 0.0, static_cast<double>(bins - 1)))];
  }
  return h;
}

Spread SpreadOf(const std::vector<double>& values) {
  Spread spread;
  if (values.empty()) return spread;
  double scale = 0;
  for (const double v : values) scale = std::max(scale, std::fabs(v));
  // All values are zero, so mean and deviation are too, and dividing by scale would give NaN.
  if (scale == 0) return spread;
  const double count = static_cast<double>(values.size());
  double mean = 0;  // of the values divided by scale, so that no sum overflows
  // Each term is divided by the count before it is added, so the running sum stays within about -1
  // to 1. For 1 and 3, scale is 3 and this mean 2/3, which becomes 2 again below.
  for (const double v : values) mean += v / scale / count;
  double squares = 0;
  for (const double v : values) squares += (v / scale - mean) * (v / scale - mean);
  spread.mean = mean * scale;
  if (values.size() > 1) {
    // The deviation can exceed the largest double even if the values do not: for the pair -max and
    // max it is about 1.41 max, and is cut to max.
    spread.sd =
        std::min(std::sqrt(squares / (count - 1)) * scale, std::numeric_limits<double>::max());
  }
  return spread;
}

}  // namespace plot
