#pragma once

#include <QtCore/QSize>
#include <QtWidgets/QGraphicsScene>
#include <memory>
#include <string>
#include <vector>

#include "plot/plot_data.h"

namespace plot {

// A plot ready to be drawn: its charts and texts in a scene of size.width() × size.height()
// units, which owns them.
struct Figure {
  std::unique_ptr<QGraphicsScene> scene;
  QSize size;
  QString title;
};

// Two panels: S against n on a logarithmic axis with its 95% band and the line 0.9999; and the
// distance |S - 0.9999| against n on logarithmic axes, beside 1.96 σ/√n for the true p, where
// the law of 1/√n is a straight line.
[[nodiscard]] Figure ConvergenceFigure(const std::vector<TracePoint>& rows,
                                       const std::string& title, QSize size);

// The histogram of the estimates in counts, the observed mean ± one standard deviation, the line
// 0.9999 and, with the points of a run known, the normal curve the true p predicts for them.
[[nodiscard]] Figure HistogramFigure(const Estimates& estimates, const std::string& title,
                                     QSize size);

}  // namespace plot
