#include "plot/render.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtSvg/QSvgGenerator>
#include <algorithm>
#include <new>

namespace plot {

namespace {

base::Error Failed(const std::string& what) {
  return {kRenderError, what};
}

}  // namespace

base::Result<QByteArray> RenderSvg(const Figure& figure) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(figure.size);
  const QRectF area(QPointF(0, 0), QSizeF(figure.size));
  svg.setViewBox(area);
  // The generator writes the document's title as it is given: markup in it would become the
  // document's own (a script, say), so it is escaped here.
  svg.setTitle(figure.title.toHtmlEscaped());
  svg.setDescription(QStringLiteral("drawn by mcarea-plot"));
  svg.setResolution(96);  // so that the document's size is its size in CSS pixels
  QPainter painter;
  if (!painter.begin(&svg)) return Failed("cannot draw the SVG document");
  figure.scene->render(&painter, area, area);
  if (!painter.end() || data.isEmpty()) return Failed("cannot draw the SVG document");
  return data;
}

base::Result<QByteArray> RenderPng(const Figure& figure, int scale) {
  QImage image(figure.size * scale, QImage::Format_RGB888);
  if (image.isNull()) throw std::bad_alloc();
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    figure.scene->render(&painter, QRectF(image.rect()), QRectF(QPointF(0, 0), QSizeF(figure.size)),
                         Qt::IgnoreAspectRatio);
  }
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) {
    return Failed("cannot encode the PNG image: " + writer.errorString().toStdString());
  }
  return data;
}

}  // namespace plot
