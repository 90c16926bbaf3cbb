/*
 * Turns the figures of a period into one chart in a window and keeps it current. The reads share
 * one path: reload() brings the region list up to date, ticks products until that has once
 * succeeded, reads the figures into a fresh ChartContent and hands it to show(), which stores it
 * and replaces the chart. Choices, table changes and activation go through refresh(), which adds a
 * warning when reload() fails. Printing and saving work from the stored content and do not read
 * the tables again. runCharts() holds the tables open around the window's life, and chartsScreen()
 * settles the period and loads the products before it.
 */
#include "screens/charts.h"

#include "data/open.h"
#include "data/places.h"
#include "data/record.h"
#include "data/store.h"
#include "data/table_changes.h"
#include "data/warnings.h"
#include "preview/print_preview.h"
#include "preview/printing.h"
#include "reports/pdf_file.h"
#include "screens/parameter_dialogs.h"
#include "shell/coro.h"
#include "shell/positions.h"
#include "shell/windows.h"
#include "text/dates.h"

#include <QBarSet>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace lurm {

namespace {

// Saving and restoring the position must use the same section, or the window would not find the
// place it was left at.
const QString positionSection = QStringLiteral("Grafiki");
constexpr int largestShown = 5;
// The size of a saved PNG: about a screen.
constexpr QSize imageSize(1600, 1000);

// This is entry 0 of the region box, which readContent() takes by its index, not its text, to mean
// no single region.
QString allRegions() {
    return QStringLiteral("Все районы");
}

QString dayText(std::int64_t day) {
    return dates::toDate(day).toString(QStringLiteral("dd.MM.yyyy"));
}

QPushButton* button(const QString& text, QHBoxLayout* row) {
    auto* b = new QPushButton(text);
    row->addWidget(b);
    return b;
}

} // namespace

// Only builds the window; no figures are read until reload() is called. The signals are connected
// last, so filling the boxes and the list here does not start a read.
ChartsWindow::ChartsWindow(const Parameters& window, QWidget* parent)
    : QWidget(parent), m_window(window) {
    setWindowTitle(QStringLiteral("Графики"));
    m_period = new QLabel(
        QStringLiteral("Период с %1 по %2").arg(dayText(m_window.dn), dayText(m_window.dk)));
    m_kind = new QComboBox;
    m_kind->addItems({QStringLiteral("Изделия по дням"), QStringLiteral("Изделия по неделям"),
                      QStringLiteral("Магазины по неделям"),
                      QStringLiteral("Возвраты по неделям")});
    m_regions = new QComboBox;
    m_products = new QListWidget;
    m_products->setMaximumWidth(220);
    // Places without a product are skipped, so a row of the list is not a place number: with place
    // 2 empty, place 3 stands in row 1. Products are therefore identified by their text from here
    // on.
    for (int place = 1; place <= placeCount; ++place) {
        const QString name = m_window.izd[place].trimmed();
        if (name.isEmpty())
            continue;
        auto* item = new QListWidgetItem(name, m_products);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_view = new QChartView;
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumSize(640, 400);

    auto* choices = new QHBoxLayout;
    choices->addWidget(m_period);
    choices->addStretch();
    choices->addWidget(m_kind);
    choices->addWidget(m_regions);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_products);
    middle->addWidget(m_view, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_print = button(QStringLiteral("Печать"), buttons);
    m_png = button(QStringLiteral("Сохранить PNG"), buttons);
    m_pdf = button(QStringLiteral("Сохранить PDF"), buttons);
    QPushButton* close = button(QStringLiteral("Закрыть"), buttons);
    // The widgets were made without a parent. Putting them into the layout installed on this
    // window makes the window their owner, which deletes them with itself.
    auto* all = new QVBoxLayout(this);
    all->addLayout(choices);
    all->addLayout(middle, 1);
    all->addLayout(buttons);

    // Another station's orders arrive in bursts: read once they have settled.
    m_changes = new QTimer(this);
    // Starting a running timer begins its interval anew, so changes at 0, 100 and 200 ms lead to a
    // single read at 500 ms.
    m_changes->setSingleShot(true);
    m_changes->setInterval(300);
    connect(m_changes, &QTimer::timeout, this, [this] { refresh(); });
    connect(&TableChanges::instance(), &TableChanges::changed, this, [this](Table t) {
        if (t == Table::Prais || t == Table::Magazin || t == Table::Region)
            m_changes->start();
    });
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(m_regions, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(m_products, &QListWidget::itemChanged, this, [this] { refresh(); });
    connect(m_print, &QPushButton::clicked, this, [this] { detach(print()); });
    connect(m_png, &QPushButton::clicked, this, [this] { detach(saveImage()); });
    connect(m_pdf, &QPushButton::clicked, this, [this] { detach(savePdf()); });
    connect(close, &QPushButton::clicked, this, [this] { outerWindow(this)->close(); });
}

// Covers the window when it is not inside an MDI child; for an MDI child, runCharts() connects the
// child's change of state instead.
bool ChartsWindow::event(QEvent* e) {
    // Back at the front, the window shows what the other windows wrote meanwhile.
    if (e->type() == QEvent::WindowActivate && !qobject_cast<QMdiSubWindow*>(outerWindow(this)))
        refresh();
    return QWidget::event(e);
}

// The order matters: readContent() uses the region selected and the products ticked, so both are
// settled first. The figures go into a local content, so a read that fails halfway leaves
// m_content and the chart on screen untouched.
StoreError ChartsWindow::reload() {
    if (StoreError e = readRegions(); e.failed())
        return e;
    if (!m_productsChosen)
        chooseLargestProducts();
    ChartContent content;
    if (StoreError e = readContent(content); e.failed())
        return e;
    show(std::move(content));
    return {};
}

void ChartsWindow::refresh() {
    if (StoreError e = reload(); e.failed())
        detach(warnUnread(e));
}

QCoro::Task<void> ChartsWindow::warnUnread(StoreError error) {
    QString table = QString::fromLatin1(tableDef(Table::Prais).word);
    QCoro::Task<int> warned = warn(Warning::ReadError, error, table);
    co_await warned;
}

StoreError ChartsWindow::readRegions() {
    QStringList regions{allRegions()};
    View view(Table::Region, REG::REG_KEY);
    Record region(Table::Region);
    StoreError code = view.set();
    // Running out of records is the normal end of the loop; a code other than NoRecord is a failed
    // read, and the box then keeps its old entries.
    while (code == Err::None && (code = view.next(region)) == Err::None)
        regions << region.text(REG::REGION).trimmed();
    if (code != Err::NoRecord)
        return code;
    QStringList shown;
    for (int i = 0; i < m_regions->count(); ++i)
        shown << m_regions->itemText(i);
    // With the same regions as before, the box is left alone, and with it the selection.
    if (shown == regions)
        return {};
    const QString chosen = m_regions->currentText();
    // Clearing, filling and selecting would each signal a changed index, and that would call
    // refresh() from within the reload() that is still running.
    const QSignalBlocker quiet(m_regions);
    m_regions->clear();
    m_regions->addItems(regions);
    // The first region at first: a region's shops are a dozen bars that can be read.
    const int index =
        shown.isEmpty() ? std::min(1, int(regions.size()) - 1) : int(regions.indexOf(chosen));
    // On the first fill, four entries give min(1, 3) = 1, the first real region, while "all
    // regions" alone gives min(1, 0) = 0. Later the former choice is looked up by its text; a
    // region that is gone gives -1, which becomes 0, all regions.
    m_regions->setCurrentIndex(std::max(0, index));
    return {};
}

void ChartsWindow::chooseLargestProducts() {
    QStringList names, largest;
    for (int i = 0; i < m_products->count(); ++i)
        names << m_products->item(i)->text();
    // A failed read is not reported here: m_productsChosen stays false, so the next reload() tries
    // again. After a success the ticks belong to the user and are not set again.
    if (orders::largestProducts(names, m_window.dn, m_window.dk, largestShown, largest).failed())
        return;
    // Each tick set here would otherwise signal itemChanged and start a refresh() of its own in
    // the middle of the current one.
    const QSignalBlocker quiet(m_products);
    for (int i = 0; i < m_products->count(); ++i)
        m_products->item(i)->setCheckState(
            largest.contains(m_products->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
    m_productsChosen = true;
}

// The names come in the order of the list, which is that of the product places; the result is
// empty when nothing is ticked.
QStringList ChartsWindow::chosenProducts() const {
    QStringList chosen;
    for (int i = 0; i < m_products->count(); ++i)
        if (m_products->item(i)->checkState() == Qt::Checked)
            chosen << m_products->item(i)->text();
    return chosen;
}

StoreError ChartsWindow::readContent(ChartContent& into) {
    // The index is cast directly, so the entries added in the constructor must stay in the order
    // of Kind: index 2, the shops by week, is ShopsByWeek. A new kind needs its entry at the
    // matching position.
    const Kind kind = Kind(m_kind->currentIndex());
    const QString period =
        QStringLiteral("с %1 по %2").arg(dayText(m_window.dn), dayText(m_window.dk));
    // Set before the reading, so the choices on screen fit the selected kind even when the read
    // fails.
    m_products->setVisible(kind == ProductsByDay || kind == ProductsByWeek);
    m_regions->setVisible(kind == ShopsByWeek);
    if (kind == ShopsByWeek) {
        const QString region = m_regions->currentIndex() > 0 ? m_regions->currentText() : QString();
        into.title = QStringLiteral("Заявки магазинов в неделю, %1 (%2)")
                         .arg(period, region.isEmpty() ? allRegions().toLower() : region);
        // Only the bars are filled; the lines stay empty, which is what makes this content a bar
        // chart.
        return orders::shopBars(region, m_window.dn, m_window.dk, into.bars);
    }
    if (kind == ReturnsByWeek) {
        into.step = orders::ChartStep::Week;
        into.title = QStringLiteral("Заказано, возвращено и нетто по неделям, %1").arg(period);
        std::vector<orders::WeekFlow> weeks;
        if (StoreError e = orders::weeklyFlow(m_window.dn, m_window.dk, weeks))
            return e;
        ProductLine ordered{QStringLiteral("Заказано"), {}},
            returned{QStringLiteral("Возвращено"), {}}, net{QStringLiteral("Нетто"), {}};
        // Each week adds one point to all three lines at the same day, so the lines share their
        // positions along the time axis.
        for (const orders::WeekFlow& w : weeks) {
            ordered.points.push_back({w.day, w.ordered});
            returned.points.push_back({w.day, w.returned});
            net.points.push_back({w.day, w.net()});
        }
        into.lines = {ordered, returned, net};
        return {};
    }
    into.step = kind == ProductsByDay ? orders::ChartStep::Day : orders::ChartStep::Week;
    into.title = (kind == ProductsByDay ? QStringLiteral("Изделия по дням, %1")
                                        : QStringLiteral("Изделия по неделям, %1"))
                     .arg(period);
    for (const QString& product : chosenProducts()) {
        // Each ticked product is read separately. An error on a later one returns with some lines
        // already added, which does no harm because reload() then drops the content.
        ProductLine line{product, {}};
        if (StoreError e =
                orders::productSeries(product, m_window.dn, m_window.dk, into.step, line.points))
            return e;
        into.lines.push_back(std::move(line));
    }
    return {};
}

// The content is stored together with the chart built from it, because the hover handler of the
// bars looks shops up in m_content by position.
void ChartsWindow::show(ChartContent content) {
    m_content = std::move(content);
    QChart* old = m_view->chart();
    QChart* chart = buildChart(m_content);
    m_view->setChart(chart);
    // QChartView gives up ownership of the chart it is relieved of, so it is deleted here, after
    // the view has moved to the new one. Its series go with it, and so do their hover connections,
    // which is why the loop below connects the new series every time.
    delete old;
    for (QAbstractSeries* series : chart->series()) {
        if (auto* line = qobject_cast<QLineSeries*>(series)) {
            connect(line, &QLineSeries::hovered, this, [this, line](const QPointF& at, bool on) {
                if (!on)
                    return;
                // The x axis counts milliseconds since the epoch. Taking the date in local time
                // drops the hour: a position at 18:00 on 12.01.27 shows 12.01.27.
                const QDate day = QDateTime::fromMSecsSinceEpoch(qint64(at.x())).date();
                showPoint(line->name() + QStringLiteral("\n") +
                          pointText(dates::dayNumber(day), at.y()));
            });
        } else if (auto* bars = qobject_cast<QHorizontalBarSeries*>(series)) {
            connect(bars, &QHorizontalBarSeries::hovered, this,
                    [this](bool on, int index, QBarSet* set) {
                        // The chart numbers its bars from the opposite end to m_content.bars: with
                        // 12 shops, index 0 is bars[11] and index 11 is bars[0].
                        const int bar = int(m_content.bars.size()) - 1 - index;
                        if (!on || bar < 0 || bar >= int(m_content.bars.size()))
                            return;
                        showPoint(QStringLiteral("%1\n%2: %3")
                                      .arg(m_content.bars[bar].shop, set->label())
                                      .arg(set->at(index), 0, 'f', 1));
                    });
        }
    }
}

void ChartsWindow::showPoint(const QString& text) {
    m_pointText = text;
    QToolTip::showText(QCursor::pos(), text, m_view);
}

QCoro::Task<void> ChartsWindow::print() {
    QPointer<ChartsWindow> self(this);
    // The report is held by this coroutine until printing ends, so a refresh that replaces
    // m_content during the preview does not affect what is printed.
    std::shared_ptr<reports::Report> report = chartReport(m_content);
    QCoro::Task<bool> previewing = printPreview(*report);
    // Nothing is printed when the preview returns false or when the window was destroyed while it
    // was open.
    if (!co_await previewing || !self)
        co_return;
    QCoro::Task<bool> printing = printReport(*report);
    co_await printing;
}

QCoro::Task<void> ChartsWindow::saveImage() {
    QPointer<ChartsWindow> self(this);
    // A copy, because a refresh may replace m_content while the file dialog is open: the file gets
    // the chart as it was at the click, and its title matches the name proposed.
    const ChartContent content = m_content;
    QString caption = QStringLiteral("Сохранить график");
    QString name = content.title + QStringLiteral(".png");
    QString filter = QStringLiteral("PNG (*.png)");
    QString suffix = QStringLiteral("png");
    QCoro::Task<QString> asking = askSaveFileName(this, caption, name, filter, suffix);
    const QString fileName = co_await asking;
    if (fileName.isEmpty())
        co_return;
    // The format is given explicitly, so the file is a PNG whatever extension its name carries.
    if (!chartImage(content, imageSize).save(fileName, "PNG")) {
        QCoro::Task<void> told =
            tell(caption, QStringLiteral("Не удалось записать %1").arg(fileName));
        co_await told;
    }
}

QCoro::Task<void> ChartsWindow::savePdf() {
    // Built before the question, since the proposed file name is derived from it; the same report
    // is then written.
    std::shared_ptr<reports::Report> report = chartReport(m_content);
    QCoro::Task<QString> asking = askPdfFileName(this, pdfFileName(*report));
    const QString fileName = co_await asking;
    if (fileName.isEmpty())
        co_return;
    if (!writeReportPdf(fileName, *report)) {
        QCoro::Task<void> told = tell(QStringLiteral("Сохранить график"),
                                      QStringLiteral("Не удалось записать %1").arg(fileName));
        co_await told;
    }
}

QCoro::Task<void> runCharts(Parameters window) {
    // Lives until this coroutine ends, so the tables stay open for the re-reads the window makes
    // while it is shown.
    TableUse tables({Table::Region, Table::Magazin, Table::Prais, Table::Vozvrat});
    co_await tables.open();
    QPointer<ChartsWindow> charts = new ChartsWindow(window);
    // The first read comes before the window is shown. If it fails, the user gets the warning and
    // the window, not yet opened anywhere, is deleted here.
    if (const StoreError read = charts->reload(); read.failed()) {
        QCoro::Task<void> warned = charts->warnUnread(read);
        co_await warned;
        delete charts;
        co_return;
    }
    if (QMdiSubWindow* child = openChild(charts)) {
        // Brought to the front, the charts show what the other windows wrote meanwhile.
        QObject::connect(child, &QMdiSubWindow::windowStateChanged, charts,
                         [charts](Qt::WindowStates before, Qt::WindowStates now) {
                             // Only the step from inactive to active counts; maximising a child
                             // that is already active does not read again.
                             if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
                                 charts->refresh();
                         });
    }
    restorePosition(charts, positionSection, true);
    co_await untilClosed(charts);
    // The QPointer is null if the window was destroyed during the wait, and then there is no
    // position left to save.
    if (charts)
        savePosition(charts, positionSection);
}

QCoro::Task<void> chartsScreen() {
    Parameters window;
    window.dn = lastChoices().dn;
    window.dk = lastChoices().dk;
    QCoro::Task<std::optional<Period>> asking = askPeriod(nullptr);
    // Without an answer from the dialog, the period of the last choices stays in place and the
    // window still opens.
    if (const std::optional<Period> period = co_await asking) {
        window.dn = period->start;
        window.dk = period->end;
    }
    // Must finish before runCharts() takes its copy of the parameters, since the window builds its
    // product list once, from the places loaded here.
    QCoro::Task<int> loading = loadProductPlaces(window);
    co_await loading;
    QCoro::Task<void> running = runCharts(window);
    co_await running;
}

} // namespace lurm
