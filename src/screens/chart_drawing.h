#pragma once
// The charts of the orders drawn with Qt Charts: a chart built from the figures of
// orders/order_charts.h, and the same chart as a picture for the print preview, a PNG
// file or a PDF file. Lines differ in dash and marker as well as in colour, and bars are
// outlined, so that a chart printed in grey stays readable.

#include "orders/order_charts.h"

#include <QImage>
#include <QString>
#include <memory>
#include <vector>

class QChart;

namespace lurm {

namespace reports {
class Report;
}

struct ProductLine {
    QString product;
    std::vector<orders::ChartPoint> points;
};

// What one chart shows: its title, and either product lines or shop bars.
struct ChartContent {
    QString title;
    orders::ChartStep step = orders::ChartStep::Day;
    std::vector<ProductLine> lines;    // a line chart when not empty
    std::vector<orders::ShopBar> bars; // else a bar chart
};

// The chart of `content`; the caller owns it.
QChart* buildChart(const ChartContent& content);

// The chart on one A4 landscape page, as the print preview shows and prints it.
std::unique_ptr<reports::Report> chartReport(const ChartContent& content);

// The chart as a picture `size` pixels large.
QImage chartImage(const ChartContent& content, QSize size);

// What a point of the chart says when the mouse rests on it: "12.01.27: 340".
QString pointText(std::int64_t day, double quantity);

} // namespace lurm
