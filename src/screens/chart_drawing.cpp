#include "screens/chart_drawing.h"

#include "reports/chart_page.h"
#include "text/dates.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QCoreApplication>
#include <QDateTimeAxis>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>
#include <array>

namespace lurm {

namespace {

// Pens that stay apart in grey print: dark and light colours in turn, each with a dash
// of its own.
struct LineStyle {
    QColor colour;
    Qt::PenStyle dash;
};
constexpr int styleCount = 6;
const std::array<LineStyle, styleCount>& lineStyles() {
    static const std::array<LineStyle, styleCount> styles{{
        {QColor(0, 0, 0), Qt::SolidLine},
        {QColor(230, 120, 0), Qt::DashLine},
        {QColor(0, 70, 170), Qt::DotLine},
        {QColor(120, 190, 60), Qt::DashDotLine},
        {QColor(170, 0, 40), Qt::DashDotDotLine},
        {QColor(110, 110, 110), Qt::SolidLine},
    }};
    return styles;
}

// The moment a chart's time axis places a day at: its noon, so that no time zone moves
// it onto the day before.
qreal axisTime(std::int64_t day) {
    return qreal(QDateTime(dates::toDate(day), QTime(12, 0)).toMSecsSinceEpoch());
}

void addLines(QChart* chart, const ChartContent& content) {
    auto* days = new QDateTimeAxis;
    days->setFormat(QStringLiteral("dd.MM"));
    days->setTitleText(content.step == orders::ChartStep::Day ? QStringLiteral("День")
                                                              : QStringLiteral("Неделя с"));
    auto* quantity = new QValueAxis;
    quantity->setTitleText(QStringLiteral("Штук"));
    quantity->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(days, Qt::AlignBottom);
    chart->addAxis(quantity, Qt::AlignLeft);
    double largest = 0;
    std::int64_t first = 0, last = 0;
    for (std::size_t i = 0; i < content.lines.size(); ++i) {
        const ProductLine& line = content.lines[i];
        auto* series = new QLineSeries;
        series->setName(line.product.trimmed());
        const LineStyle& style = lineStyles()[i % styleCount];
        QPen pen(style.colour, 2, style.dash);
        series->setPen(pen);
        series->setPointsVisible(true);
        series->setMarkerSize(i % 2 ? 7 : 5);
        for (const orders::ChartPoint& p : line.points) {
            series->append(axisTime(p.day), p.quantity.toDouble());
            largest = std::max(largest, p.quantity.toDouble());
        }
        if (!line.points.empty()) {
            first = first ? std::min(first, line.points.front().day) : line.points.front().day;
            last = std::max(last, line.points.back().day);
        }
        chart->addSeries(series);
        series->attachAxis(days);
        series->attachAxis(quantity);
    }
    if (first) {
        days->setRange(QDateTime::fromMSecsSinceEpoch(qint64(axisTime(first))),
                       QDateTime::fromMSecsSinceEpoch(qint64(axisTime(last))));
        // A tick on every point while they are few, else about a dozen.
        const std::int64_t points =
            (last - first) / (content.step == orders::ChartStep::Day ? 1 : 7) + 1;
        days->setTickCount(int(points <= 16 ? std::max<std::int64_t>(points, 2) : 12));
    }
    quantity->setRange(0, largest > 0 ? largest * 1.1 : 10);
    quantity->applyNiceNumbers();
}

// "Магазин 3  +12 %": a shop's bar with its change against the period before.
QString barCaption(const orders::ShopBar& bar) {
    if (!bar.changePercent)
        return bar.shop;
    return QStringLiteral("%1  %2%3 %")
        .arg(bar.shop, *bar.changePercent >= 0 ? QStringLiteral("+") : QString())
        .arg(*bar.changePercent, 0, 'f', 0);
}

void addBars(QChart* chart, const ChartContent& content) {
    auto* now = new QBarSet(QStringLiteral("За период"));
    now->setColor(QColor(40, 70, 130));
    now->setBorderColor(Qt::black);
    auto* before = new QBarSet(QStringLiteral("За прошлый период"));
    before->setBrush(QBrush(QColor(120, 120, 120), Qt::BDiagPattern));
    before->setBorderColor(Qt::black);
    QStringList shops;
    double largest = 0;
    // A horizontal bar chart draws its first category at the bottom: the largest goes last.
    for (auto bar = content.bars.rbegin(); bar != content.bars.rend(); ++bar) {
        shops << barCaption(*bar);
        *now << bar->perWeek.toDouble();
        *before << bar->previousPerWeek.toDouble();
        largest = std::max({largest, bar->perWeek.toDouble(), bar->previousPerWeek.toDouble()});
    }
    auto* series = new QHorizontalBarSeries;
    series->append(before);
    series->append(now);
    chart->addSeries(series);
    auto* names = new QBarCategoryAxis;
    names->append(shops);
    auto* quantity = new QValueAxis;
    quantity->setTitleText(QStringLiteral("Штук в неделю"));
    quantity->setLabelFormat(QStringLiteral("%.0f"));
    quantity->setRange(0, largest > 0 ? largest * 1.1 : 10);
    quantity->applyNiceNumbers();
    chart->addAxis(names, Qt::AlignLeft);
    chart->addAxis(quantity, Qt::AlignBottom);
    series->attachAxis(names);
    series->attachAxis(quantity);
}

// A font of the same size in pixels: a picture played on a printer or PDF of another
// resolution would otherwise grow its texts by that resolution against the screen's.
QFont inPixels(QFont font) {
    if (font.pixelSize() <= 0)
        font.setPixelSize(qRound(font.pointSizeF() * 96 / 72));
    return font;
}

void fontsInPixels(QChart* chart) {
    chart->setTitleFont(inPixels(chart->titleFont()));
    chart->legend()->setFont(inPixels(chart->legend()->font()));
    for (QAbstractAxis* axis : chart->axes()) {
        axis->setLabelsFont(inPixels(axis->labelsFont()));
        axis->setTitleFont(inPixels(axis->titleFont()));
    }
}

// The chart in a scene of its own, laid out at `size` pixels.
std::shared_ptr<QGraphicsScene> chartScene(const ChartContent& content, QSizeF size) {
    auto scene = std::make_shared<QGraphicsScene>();
    QChart* chart = buildChart(content);
    fontsInPixels(chart);
    scene->addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), size));
    // A chart lays out its axes, legend and plot once its layout is activated, which a
    // chart never shown on screen must be asked for.
    chart->layout()->activate();
    QCoreApplication::sendPostedEvents(chart);
    scene->setSceneRect(QRectF(QPointF(0, 0), size));
    return scene;
}

} // namespace

QChart* buildChart(const ChartContent& content) {
    auto* chart = new QChart;
    chart->setTitle(content.title);
    QFont title = chart->titleFont();
    title.setPointSizeF(title.pointSizeF() * 1.3);
    title.setBold(true);
    chart->setTitleFont(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    if (!content.lines.empty())
        addLines(chart, content);
    else
        addBars(chart, content);
    return chart;
}

std::unique_ptr<reports::Report> chartReport(const ChartContent& content) {
    // The page keeps the scene and draws it whenever it is played (the preview, a
    // printer, a PDF file): its lines and texts stay lines and texts at any resolution.
    std::shared_ptr<QGraphicsScene> scene = chartScene(content, reports::chartPictureSize(1100));
    return reports::chartPageReport(content.title,
                                    [scene](QPainter& painter, const QRectF& target) {
                                        painter.setRenderHint(QPainter::Antialiasing);
                                        scene->render(&painter, target, scene->sceneRect());
                                    });
}

QImage chartImage(const ChartContent& content, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    std::shared_ptr<QGraphicsScene> scene = chartScene(content, QSizeF(size));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), scene->sceneRect());
    return image;
}

QString pointText(std::int64_t day, double quantity) {
    return QStringLiteral("%1: %2")
        .arg(dates::toDate(day).toString(QStringLiteral("dd.MM.yy")))
        .arg(quantity, 0, 'f', 0);
}

} // namespace lurm
