// The print preview window: its menus, tool bar, page and zoom fields, thumbnails and
// zoomed page, and the keys that page through them. It is one file because every
// control acts on the same shown page and zoom state; the dialogs it opens live in
// preview_dialogs.cpp and the printing in printing.cpp.

#include "preview/print_preview.h"

#include "preview/preview_dialogs.h"
#include "preview/printing.h"
#include "shell/positions.h"
#include "shell/window_builder.h"
#include "shell/windows.h"
#include "text/picture.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

namespace lurm {
namespace {

// The zoom choices as the tool bar's pop-up menu and the status bar name them (the
// Zoom menu's items are in the window's description).
struct ZoomChoice {
    Zoom zoom;
    const char* popupText;
    const char* statusText;
    double factor; // 0: the window width over the page width
};

const ZoomChoice zoomChoices[] = {
    {Zoom::None, QT_TRANSLATE_NOOP("Preview", "No Zoom"), QT_TRANSLATE_NOOP("Preview", "No Zoom"),
     0},
    {Zoom::PageWidth, QT_TRANSLATE_NOOP("Preview", "Page Width"),
     QT_TRANSLATE_NOOP("Preview", "Zoom (Page Width)"), 0},
    {Zoom::Percent50, QT_TRANSLATE_NOOP("Preview", "50%"),
     QT_TRANSLATE_NOOP("Preview", "Zoom (50%)"), 0.5},
    {Zoom::Percent75, QT_TRANSLATE_NOOP("Preview", "75%"),
     QT_TRANSLATE_NOOP("Preview", "Zoom (75%)"), 0.75},
    {Zoom::Percent100, QT_TRANSLATE_NOOP("Preview", "100%"),
     QT_TRANSLATE_NOOP("Preview", "Zoom (100%)"), 1.0},
    {Zoom::Percent200, QT_TRANSLATE_NOOP("Preview", "200%"),
     QT_TRANSLATE_NOOP("Preview", "Zoom (200%)"), 2.0},
    {Zoom::Percent300, QT_TRANSLATE_NOOP("Preview", "300%"),
     QT_TRANSLATE_NOOP("Preview", "Zoom (300%)"), 3.0},
};

const ZoomChoice& choice(Zoom z) {
    return zoomChoices[int(z)];
}

// The preview's texts are English, translated in the context "Preview".
QString text(const char* english) {
    return QCoreApplication::translate("Preview", english);
}

QString pageOfText(int page, int total) {
    return text(QT_TRANSLATE_NOOP("Preview", "Page %1 of %2")).arg(page).arg(total);
}

QString pagesOfText(int first, int last, int total) {
    return text(QT_TRANSLATE_NOOP("Preview", "Pages %1-%2 of %3")).arg(first).arg(last).arg(total);
}

// The part of the window height that the thumbnail layout leaves to the tool bar.
constexpr int toolBarReserve = 18;

// Small drawn icons for the tool bar, so that it needs no icon theme.
QIcon drawnIcon(const std::function<void(QPainter&)>& draw) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    draw(painter);
    return QIcon(pixmap);
}

QIcon printIcon() {
    return drawnIcon([](QPainter& p) {
        p.setBrush(Qt::white);
        p.drawRect(9, 3, 14, 10); // paper going in
        p.setBrush(QColor(200, 200, 200));
        p.drawRoundedRect(3, 12, 26, 12, 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(9, 20, 14, 9); // paper coming out
    });
}

QIcon exitIcon() {
    return drawnIcon([](QPainter& p) {
        p.setPen(QPen(QColor(160, 0, 0), 4));
        p.drawLine(7, 7, 25, 25);
        p.drawLine(25, 7, 7, 25);
    });
}

QIcon zoomIcon() {
    return drawnIcon([](QPainter& p) {
        p.setPen(QPen(Qt::black, 3));
        p.drawEllipse(QPointF(13, 13), 8, 8);
        p.drawLine(19, 19, 28, 28);
    });
}

} // namespace

ThumbnailGrid thumbnailGrid(QSize window, int across, int down, double pageRatio) {
    ThumbnailGrid grid;
    const int horizontalGaps = (across - 1) * 3 + 2;
    const int verticalGaps = (down - 1) * 3 + 2;
    int width = std::max(1, (window.width() - horizontalGaps) / across);
    int height = std::max(1, (window.height() - toolBarReserve - verticalGaps) / down);
    if (pageRatio > double(height) / width)
        width = std::max(1, int(height / pageRatio));
    else
        height = std::max(1, int(width * pageRatio));
    grid.size = QSize(width, height);
    for (int row = 0; row < down; ++row)
        for (int column = 0; column < across; ++column)
            grid.positions.emplace_back(1 + column * (width + 3), 1 + row * (height + 3));
    return grid;
}

PreviewWindow::PreviewWindow(const reports::Report& report, QWidget* parent)
    : QMainWindow(parent), m_report(report), m_description(layout::printPreview()) {
    setObjectName(m_description.name);
    setWindowTitle(m_description.caption);
    setWindowFlags(Qt::Widget);

    // Opening: the size of a page from the first page, the number of pages.
    m_total = report.pageCount();
    m_pageMm = report.paperMm();
    if (!report.pages().empty()) {
        const QRect bounds = report.pages().front().boundingRect();
        if (bounds.width() > 0 && bounds.height() > 0)
            m_pageMm = QSizeF(double(bounds.width()) / reports::unitsPerMm,
                              double(bounds.height()) / reports::unitsPerMm);
    }
    const double dpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
    m_pagePixels = QSize(int(std::lround(m_pageMm.width() * dpi / 25.4)),
                         int(std::lround(m_pageMm.height() * dpi / 25.4)));
    m_pageRatio = m_pageMm.height() / m_pageMm.width();

    m_scroll = new QScrollArea;
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_thumbnailArea = new QWidget;
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(m_thumbnailArea);
    setCentralWidget(m_scroll);
    m_scroll->viewport()->installEventFilter(this);
    m_scroll->installEventFilter(this); // for Page Down and Page Up

    buildMenus();
    buildToolBar();
    buildStatusBar();

    const QSizeF unit = dialogUnit(this);
    setMinimumWidth(int(m_description.minimumSize().width() * unit.width()));
    resize(sizeHint());

    enablePaging();
    m_savePdfAction->setEnabled(report.isComplete());

    m_countTimer = new QTimer(this);
    m_countTimer->setSingleShot(true);
    m_countTimer->setInterval(100);
    connect(m_countTimer, &QTimer::timeout, this, &PreviewWindow::showPageCount);
    connect(&report, &reports::Report::pageAdded, this, &PreviewWindow::pagesAdded);
    connect(&report, &reports::Report::completed, this, [this] {
        showPageCount();
        m_savePdfAction->setEnabled(true);
    });
    connect(&report, &reports::Report::abandoned, this, [this] { finish(false); });
    refresh();
}

// One page has nothing to page through: the fields and the View menu are offered once
// there are more.
void PreviewWindow::enablePaging() {
    const bool paging = m_total > 1;
    m_pageField->setEnabled(paging);
    m_acrossField->setEnabled(paging);
    m_downField->setEnabled(paging);
    m_viewMenu->setEnabled(paging);
    for (QAction* a : m_viewMenu->actions())
        a->setEnabled(paging);
    if (!paging)
        return;
    m_updating = true;
    m_pageField->setMaximum(m_total);
    m_updating = false;
    m_pageField->setStatusTip(m_description.control(layout::SF::PageField)->tip +
                              QString::number(m_total));
}

void PreviewWindow::pagesAdded() {
    if (!m_countTimer->isActive())
        m_countTimer->start();
}

// Takes in the pages made since the count was last shown: the count, the paging, and the
// places of the shown pages that were still empty.
void PreviewWindow::showPageCount() {
    m_countTimer->stop();
    if (m_report.pageCount() == m_total)
        return;
    m_total = m_report.pageCount();
    enablePaging();
    if (m_zoom == Zoom::None) {
        fillThumbnails();
    } else {
        m_pagesLabel->setText(pageOfText(m_current, m_total));
        m_previousAction->setEnabled(m_current > 1);
        m_nextAction->setEnabled(m_current < m_total);
    }
}

PreviewWindow::~PreviewWindow() = default;

QSize PreviewWindow::sizeHint() const {
    const QSizeF unit = dialogUnit(this);
    return QSize(int(m_description.size.width() * unit.width()),
                 int(m_description.size.height() * unit.height()));
}

void PreviewWindow::buildMenus() {
    using namespace layout::SF;
    auto* zoomGroup = new QActionGroup(this);
    for (const layout::MenuItem& m : m_description.menu) {
        QMenu* menu = menuBar()->addMenu(m.text);
        if (m.number == ViewMenu)
            m_viewMenu = menu;
        for (const layout::MenuItem& item : m.items) {
            if (item.isSeparator()) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(item.text);
            action->setStatusTip(item.tip);
            m_actions[item.number] = action;
            if (m.number == ZoomMenu) {
                action->setCheckable(true);
                zoomGroup->addAction(action);
                m_zoomActions.push_back(action);
                const Zoom z = Zoom(NoZoom - item.number);
                connect(action, &QAction::triggered, this, [this, z] { setZoom(z); });
            }
        }
    }
    m_printAction = m_actions.at(Print);
    m_savePdfAction = m_actions.at(SavePdf);
    m_exitAction = m_actions.at(Exit);
    m_nextAction = m_actions.at(Next);
    m_previousAction = m_actions.at(Previous);
    m_jumpAction = m_actions.at(Jump);
    m_displayAction = m_actions.at(ChangeDisplay);

    m_nextAction->setShortcut(QKeySequence(Qt::Key_PageDown));
    m_previousAction->setShortcut(QKeySequence(Qt::Key_PageUp));
    for (QAction* a : {m_nextAction, m_previousAction}) {
        // Page Up and Page Down belong to this preview, not to every window of the frame.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    connect(m_printAction, &QAction::triggered, this, [this] { print(); });
    connect(m_exitAction, &QAction::triggered, this, [this] { finish(false); });
    connect(m_savePdfAction, &QAction::triggered, this, [this] { savePdf(); });
    connect(m_nextAction, &QAction::triggered, this, &PreviewWindow::next);
    connect(m_previousAction, &QAction::triggered, this, &PreviewWindow::previous);
    connect(m_jumpAction, &QAction::triggered, this, [this] { jump(); });
    connect(m_displayAction, &QAction::triggered, this, [this] { changeDisplay(); });

    // The pop-up menu of the tool bar's zoom button: the same seven choices.
    m_zoomPopup = new QMenu(this);
    auto* popupGroup = new QActionGroup(this);
    for (const ZoomChoice& c : zoomChoices) {
        QAction* popupItem = m_zoomPopup->addAction(text(c.popupText));
        popupItem->setCheckable(true);
        popupGroup->addAction(popupItem);
        m_popupActions.push_back(popupItem);
        if (c.zoom == Zoom::None)
            m_zoomPopup->addSeparator();
        const Zoom z = c.zoom;
        connect(popupItem, &QAction::triggered, this, [this, z] { setZoom(z); });
    }
}

void PreviewWindow::buildToolBar() {
    using namespace layout::SF;
    QToolBar* bar = addToolBar(text(QT_TRANSLATE_NOOP("Preview", "Preview")));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    auto described = [this](int number) { return *m_description.control(number); };

    const layout::Control printButton = described(PrintButton);
    QAction* print = bar->addAction(printIcon(), printButton.text);
    print->setStatusTip(printButton.tip);
    connect(print, &QAction::triggered, this, [this] { this->print(); });
    const layout::Control exitButton = described(ExitButton);
    QAction* exit = bar->addAction(exitIcon(), exitButton.text);
    exit->setStatusTip(exitButton.tip);
    connect(exit, &QAction::triggered, this, [this] { finish(false); });

    const layout::Control zoomButton = described(ZoomButton);
    m_zoomButton = new QToolButton;
    m_zoomButton->setIcon(zoomIcon());
    m_zoomButton->setText(zoomButton.text);
    m_zoomButton->setAccessibleName(zoomButton.text);
    m_zoomButton->setToolTip(zoomButton.text);
    m_zoomButton->setStatusTip(zoomButton.tip);
    m_zoomButton->setMenu(m_zoomPopup);
    m_zoomButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(m_zoomButton);
    bar->addSeparator();

    // A field of the tool bar with its prompt; its picture gives its digits.
    auto addField = [&](int number, int minimum, int maximum) {
        const layout::Control c = described(number);
        const auto picture = Picture::parse(c.picture);
        auto* field = new NumberField(picture ? picture->width : 4, minimum, maximum);
        auto* label = new QLabel(m_description.control(c.prompt)->text);
        label->setBuddy(field);
        label->setContentsMargins(6, 0, 2, 0);
        field->setAccessibleName(plainText(label->text()));
        if (number != PageField) // the page field's help names the page count
            field->setStatusTip(c.tip);
        field->installEventFilter(this); // shows its help while it has the focus
        bar->addWidget(label);
        bar->addWidget(field);
        return field;
    };
    m_pageField = addField(PageField, 1, 1);
    m_acrossField = addField(AcrossField, 1, 10);
    m_downField = addField(DownField, 1, 10);

    connect(m_pageField, &QSpinBox::valueChanged, this, [this](int page) {
        if (!m_updating)
            showPage(page);
    });
    auto gridChanged = [this] {
        if (!m_updating)
            setGrid(m_acrossField->value(), m_downField->value());
    };
    connect(m_acrossField, &QSpinBox::valueChanged, this, gridChanged);
    connect(m_downField, &QSpinBox::valueChanged, this, gridChanged);
}

void PreviewWindow::buildStatusBar() {
    m_pagesLabel = new QLabel;
    m_zoomLabel = new QLabel;
    m_pagesLabel->setMinimumWidth(fontMetrics().horizontalAdvance(pagesOfText(8888, 8888, 8888)));
    m_zoomLabel->setMinimumWidth(
        fontMetrics().horizontalAdvance(text(choice(Zoom::PageWidth).statusText)));
    statusBar()->addPermanentWidget(m_pagesLabel);
    statusBar()->addPermanentWidget(m_zoomLabel);
    statusBar()->setSizeGripEnabled(false);
}

QAction* PreviewWindow::zoomAction(Zoom z) const {
    return m_zoomActions[std::size_t(z)];
}

std::vector<PageView*> PreviewWindow::thumbnails() const {
    return m_thumbnails;
}

PageView* PreviewWindow::zoomedPage() const {
    return m_zoomed.data();
}

QString PreviewWindow::pagesText() const {
    return m_pagesLabel->text();
}

QString PreviewWindow::zoomText() const {
    return m_zoomLabel->text();
}

void PreviewWindow::next() {
    if (m_total <= 1)
        return;
    if (m_zoom == Zoom::None) {
        const int shown = int(m_thumbnails.size());
        if (m_current + shown <= m_total)
            m_current += shown;
    } else if (m_current < m_total) {
        ++m_current;
    }
    refresh();
}

void PreviewWindow::previous() {
    if (m_total <= 1)
        return;
    if (m_zoom == Zoom::None)
        m_current = std::max(1, m_current - int(m_thumbnails.size()));
    else if (m_current > 1)
        --m_current;
    refresh();
}

void PreviewWindow::setZoom(Zoom z) {
    m_zoom = z;
    refresh();
}

void PreviewWindow::showPage(int page) {
    m_current = std::clamp(page, 1, std::max(1, m_total));
    refresh();
}

void PreviewWindow::setGrid(int across, int down) {
    m_across = std::clamp(across, 1, 10);
    m_down = std::clamp(down, 1, 10);
    m_zoom = Zoom::None;
    refresh();
}

void PreviewWindow::refresh() {
    if (m_zoom == Zoom::None)
        showThumbnails();
    else
        showZoomed();
    updateControls();
}

void PreviewWindow::showThumbnails() {
    removeZoomed();
    if (m_across != m_previousAcross || m_down != m_previousDown) {
        removeThumbnails();
        for (int i = 0; i < m_across * m_down; ++i) {
            auto* view = new PageView(m_pageMm, m_thumbnailArea);
            view->onClicked = [this, i] { thumbnailClicked(i); };
            m_thumbnails.push_back(view);
        }
        m_previousAcross = m_across;
        m_previousDown = m_down;
    }
    layOutThumbnails();
    fillThumbnails();
    m_zoomLabel->setText(text(choice(Zoom::None).statusText));
}

QSize PreviewWindow::windowDialogUnits() const {
    const QSizeF unit = dialogUnit(this);
    const QSize area = m_scroll->viewport()->size();
    return QSize(int(area.width() / unit.width()),
                 int(area.height() / unit.height()) + toolBarReserve);
}

void PreviewWindow::layOutThumbnails() {
    const ThumbnailGrid grid = thumbnailGrid(windowDialogUnits(), m_across, m_down, m_pageRatio);
    const QSizeF unit = dialogUnit(this);
    const QSize size(int(grid.size.width() * unit.width()),
                     int(grid.size.height() * unit.height()));
    for (std::size_t i = 0; i < m_thumbnails.size(); ++i) {
        const QPoint at = grid.positions[i];
        m_thumbnails[i]->setGeometry(int(at.x() * unit.width()), int(at.y() * unit.height()),
                                     size.width(), size.height());
    }
}

void PreviewWindow::fillThumbnails() {
    const auto& pages = m_report.pages();
    for (std::size_t i = 0; i < m_thumbnails.size(); ++i) {
        const int page = m_current + int(i);
        PageView* view = m_thumbnails[i];
        if (page > m_total) {
            view->setPage(nullptr, 0);
            view->hide();
        } else {
            view->setPage(&pages[std::size_t(page - 1)], page);
            view->show();
        }
    }
    const int shown = int(m_thumbnails.size());
    if (m_total > 1) {
        m_previousAction->setEnabled(m_current > 1);
        m_nextAction->setEnabled(!(m_total < m_current + shown));
    }
    const int last = std::min(m_current + shown - 1, m_total);
    if (shown == 1 || m_current == m_total)
        m_pagesLabel->setText(pageOfText(m_current, m_total));
    else
        m_pagesLabel->setText(pagesOfText(m_current, last, m_total));
}

double PreviewWindow::zoomFactor() const {
    const double fixed = choice(m_zoom).factor;
    if (fixed > 0)
        return fixed;
    // Page width: the page as wide as the window, less a vertical scroll bar.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int width = m_scroll->width() - 2 * m_scroll->frameWidth() - scrollBar;
    return std::max(1, width) / double(std::max(1, m_pagePixels.width()));
}

void PreviewWindow::showZoomed() {
    removeThumbnails();
    if (!m_zoomed) {
        auto* view = new PageView(m_pageMm);
        view->onClicked = [this] { zoomedClicked(); };
        m_scroll->takeWidget(); // the thumbnail area stays ours
        m_scroll->setWidgetResizable(false);
        m_scroll->setWidget(view);
        m_zoomed = view;
    }
    const double factor = zoomFactor();
    const auto& pages = m_report.pages();
    if (m_current >= 1 && m_current <= m_total)
        m_zoomed->setPage(&pages[std::size_t(m_current - 1)], m_current);
    m_zoomed->setFixedSize(int(std::lround(m_pagePixels.width() * factor)),
                           int(std::lround(m_pagePixels.height() * factor)));
    m_pagesLabel->setText(pageOfText(m_current, m_total));
    m_zoomLabel->setText(text(choice(m_zoom).statusText));
    m_previousAcross = 0;
    m_previousDown = 0;
    if (m_total > 1) {
        m_previousAction->setEnabled(m_current > 1);
        m_nextAction->setEnabled(m_current < m_total);
    }
}

// Views are deleted later: the one clicked is still handling its mouse event.
void PreviewWindow::removeThumbnails() {
    for (PageView* view : m_thumbnails) {
        view->hide();
        view->deleteLater();
    }
    m_thumbnails.clear();
}

void PreviewWindow::removeZoomed() {
    if (!m_zoomed)
        return;
    m_scroll->takeWidget();
    m_zoomed->hide();
    m_zoomed->deleteLater();
    m_zoomed = nullptr;
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(m_thumbnailArea);
    m_thumbnailArea->show();
}

void PreviewWindow::updateControls() {
    m_updating = true;
    m_zoomActions[std::size_t(m_zoom)]->setChecked(true);
    m_popupActions[std::size_t(m_zoom)]->setChecked(true);
    m_pageField->setValue(m_current);
    m_acrossField->setValue(m_across);
    m_downField->setValue(m_down);
    m_updating = false;
}

void PreviewWindow::thumbnailClicked(int index) {
    const int page = m_current + index;
    if (page > m_total)
        return;
    m_current = page;
    setZoom(Zoom::PageWidth);
}

void PreviewWindow::zoomedClicked() {
    setZoom(Zoom::None);
}

// Page Down and Page Up page through the document whatever control has the focus, and
// do nothing at either end: they are never left to a field or the page area, which
// would take them as their own (a field jumping to page 1 or 11).
bool PreviewWindow::pagingKey(QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    if (key->key() == Qt::Key_PageDown) {
        if (m_nextAction->isEnabled())
            next();
        return true;
    }
    if (key->key() == Qt::Key_PageUp) {
        if (m_previousAction->isEnabled())
            previous();
        return true;
    }
    return false;
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
    if (!pagingKey(event))
        QMainWindow::keyPressEvent(event);
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
    if (pagingKey(event))
        return true;
    if (event->type() == QEvent::FocusIn)
        if (auto* field = qobject_cast<QSpinBox*>(watched); field && !field->statusTip().isEmpty())
            statusBar()->showMessage(field->statusTip());
    // A new size of the page area lays the page or the thumbnails out anew; in zoomed
    // mode only the page width zoom depends on it.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize &&
        (m_zoom == Zoom::None || m_zoom == Zoom::PageWidth))
        refresh();
    return QMainWindow::eventFilter(watched, event);
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    QMainWindow::closeEvent(event);
}

void PreviewWindow::finish(bool print) {
    m_print = print;
    if (QWidget* window = outerWindow(this); window && window != this)
        window->close();
    else
        close();
}

QCoro::Task<void> PreviewWindow::jump() {
    QPointer<PreviewWindow> self(this);
    const int page = co_await askPage(this, m_current, m_total);
    if (!self)
        co_return;
    showPage(page);
}

QCoro::Task<void> PreviewWindow::changeDisplay() {
    QPointer<PreviewWindow> self(this);
    const Grid grid = co_await askGrid(this, Grid{m_across, m_down});
    if (!self)
        co_return;
    m_across = grid.across;
    m_down = grid.down;
    refresh();
}

QCoro::Task<void> PreviewWindow::savePdf() {
    QPointer<PreviewWindow> self(this);
    QString fileName;
    {
        CallerDisabled disabled(this);
        fileName = co_await askPdfFileName(this, pdfFileName(m_report));
    }
    // The report lives as long as its preview.
    if (!self || fileName.isEmpty())
        co_return;
    const bool written = writeReportPdf(fileName, m_report);
    statusBar()->showMessage(
        written ? text(QT_TRANSLATE_NOOP("Preview", "Saved as %1")).arg(fileName)
                : text(QT_TRANSLATE_NOOP("Preview", "Could not write %1")).arg(fileName),
        5000);
}

// Print closes the preview only when the printer can take the document: otherwise the
// user is told why, and may choose another printer or save a PDF from the preview.
QCoro::Task<void> PreviewWindow::print() {
    QPointer<PreviewWindow> self(this);
    const PrintCheck check = checkPrinter(m_report);
    if (check.outcome != PrintCheck::Outcome::Ready) {
        CallerDisabled disabled(this);
        co_await tellAboutPrinting(check.message);
    }
    if (self && check.outcome != PrintCheck::Outcome::Refused)
        finish(true);
}

QCoro::Task<bool> printPreview(const reports::Report& report) {
    QPointer<PreviewWindow> window = new PreviewWindow(report);
    openChild(window);
    co_await untilClosed(window);
    co_return window && window->printRequested();
}

} // namespace lurm
