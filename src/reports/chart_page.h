#pragma once
// A document of one A4 landscape page that holds a drawing made elsewhere (a chart of
// the orders), within margins of 10 mm, for the print preview, the printer and PDF files.

#include "reports/engine/report.h"

#include <QSizeF>
#include <memory>

namespace lurm::reports {

// The size `width` wide of the shape of the page within its margins.
QSizeF chartPictureSize(double width);

// The page with `drawing` filling it within its margins, titled `title` (the print job's
// name and the PDF's proposed file name).
std::unique_ptr<Report> chartPageReport(const QString& title, Page::Drawing drawing);

} // namespace lurm::reports
