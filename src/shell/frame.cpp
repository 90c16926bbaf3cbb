#include "shell/frame.h"

#include "layouts/catalogue.h"
#include "layouts/frame.h"
#include "shell/positions.h"
#include "shell/printer.h"
#include "shell/screen_registry.h"
#include "shell/settings.h"
#include "shell/windows.h"
#include "users/rights.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <algorithm>
#include <chrono>
#include <optional>
#include <qcoro/qcorotimer.h>

// The resources (the icon) live in a static library, whose unreferenced parts the
// linker leaves out: they are registered by hand.
static void registerResources() {
    Q_INIT_RESOURCE(lurm);
}

namespace lurm {

namespace {

// The menu's items: those that the windowing system handles are acted on here, the others
// start screens.
namespace Item = layout::FrameMenu;

const layout::Window& frameDescription() {
    return *layout::find(layout::moduleOf(layout::frame));
}

// The child windows that are still open, oldest first.
QList<QMdiSubWindow*> openChildren(const QMdiArea* area) {
    QList<QMdiSubWindow*> open;
    for (QMdiSubWindow* child : area->subWindowList(QMdiArea::CreationOrder))
        if (!isClosed(child))
            open.append(child);
    return open;
}

// What the window of a focused widget is doing: the nearest tip from the widget up to its
// window.
QString doingOf(const QWidget* focused) {
    for (const QWidget* w = focused; w; w = w->parentWidget()) {
        if (!w->statusTip().isEmpty())
            return w->statusTip();
        if (qobject_cast<const QMdiSubWindow*>(w))
            break;
    }
    return {};
}

// The windows each menu item starts, as the rights group them; none for the items of the
// windowing system and the menus.
std::optional<rights::Screen> screenOfItem(int number) {
    using rights::Screen;
    switch (number) {
    case Item::Regions:
    case Item::Shops:
    case Item::Products:
    case Item::RawMaterials:
    case Item::Recipes:
    case Item::RecipeCompositions:
        return Screen::ReferenceData;
    case Item::DailyOrders:
    case Item::DaySheet:
    case Item::Processing:
    case Item::PeriodInvoices:
    case Item::RegionOrders:
    case Item::PeriodTotals:
        return Screen::Orders;
    case Item::RemoveOldData:
        return Screen::RemoveOldData;
    case Item::Settings:
        return Screen::Settings;
    case Item::Backup:
        return Screen::Backup;
    case Item::Users:
        return Screen::Users;
    default:
        return std::nullopt;
    }
}

QString actorText(const Actor& actor) {
    if (actor.login.isEmpty())
        return {};
    return QStringLiteral("Пользователь: %1 (%2)")
        .arg(actor.login, rights::roleCaption(actor.role));
}

} // namespace

bool mayChooseMenuItem(int number) {
    const std::optional<rights::Screen> screen = screenOfItem(number);
    return !screen || rights::mayOpen(currentActor().role, *screen);
}

void showActorInFrames() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<Frame*>(w))
            frame->showActor();
}

QPixmap frameIcon() {
    static const bool registered = (registerResources(), true);
    Q_UNUSED(registered);
    return QPixmap(frameDescription().icon);
}

QString frameCaption() {
    return frameCaption(supplier());
}

QString frameCaption(const SupplierRequisites& supplier) {
    const QString title = frameDescription().caption;
    const QString identification = supplier.identification.trimmed();
    if (identification.isEmpty())
        return title;
    return title + QString(10, u' ') + identification;
}

Frame::Frame() : m_description(frameDescription()) {
    setWindowIcon(QIcon(frameIcon()));
    m_area = new QMdiArea(this);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_area);
    buildMenu();
    // A note of its own, beside the tips: it stays while they come and go.
    m_settingsNote = new QLabel(this);
    m_settingsNote->setObjectName(QStringLiteral("settingsNote"));
    statusBar()->addPermanentWidget(m_settingsNote);
    m_actorNote = new QLabel(this);
    m_actorNote->setObjectName(QStringLiteral("actorNote"));
    statusBar()->addPermanentWidget(m_actorNote);
    showSettings();
    showActor();
    // The status bar says what the focused window is doing: the tip of the control that
    // has the focus (the list's "Browsing Records"), or else of its window (a form's
    // "Adding Record"), as it shows the tips of the menu items; nothing once no window is
    // open.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && isAncestorOf(now))
            statusBar()->showMessage(doingOf(now));
    });
    connect(m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* active) {
        if (!active && openChildren(m_area).isEmpty())
            statusBar()->clearMessage();
    });
    const QSizeF unit = dialogUnit(this);
    resize(qRound(m_description.size.width() * unit.width()),
           qRound(m_description.size.height() * unit.height()));
    if (!m_description.minimum.isEmpty())
        setMinimumSize(qRound(m_description.minimum.width() * unit.width()),
                       qRound(m_description.minimum.height() * unit.height()));
}

Frame::~Frame() = default;

void Frame::showSettings() {
    const SupplierRequisites stored = supplier(); // read once for the caption and the note
    setWindowTitle(frameCaption(stored));
    setAccessibleName(windowTitle());
    const QString note = sampleSettingsNote(stored);
    m_settingsNote->setText(note);
    m_settingsNote->setVisible(!note.isEmpty());
}

void Frame::showActor() {
    for (QAction* action : findChildren<QAction*>())
        if (action->data().isValid())
            action->setEnabled(mayChooseMenuItem(action->data().toInt()));
    const QString text = actorText(currentActor());
    m_actorNote->setText(text);
    m_actorNote->setVisible(!text.isEmpty());
}

QAction* Frame::menuAction(int number) const {
    for (QAction* action : findChildren<QAction*>())
        if (action->data().isValid() && action->data().toInt() == number)
            return action;
    return nullptr;
}

void Frame::buildMenu() {
    for (const layout::MenuItem& menu : m_description.menu)
        addMenu(menu);
}

QMenu* Frame::addMenu(const layout::MenuItem& desc) {
    QMenu* menu = menuBar()->addMenu(desc.text);
    menu->menuAction()->setData(desc.number);
    menu->menuAction()->setStatusTip(desc.tip);
    menu->setToolTipsVisible(false);
    for (const layout::MenuItem& item : desc.items)
        addItem(menu, item);
    if (desc.number == Item::WindowMenu) {
        m_windowMenu = menu;
        connect(menu, &QMenu::aboutToShow, this, &Frame::fillWindowList);
    }
    return menu;
}

void Frame::addItem(QMenu* menu, const layout::MenuItem& item) {
    if (item.isSeparator()) {
        menu->addSeparator();
        return;
    }
    if (!item.items.empty()) {
        QMenu* sub = menu->addMenu(item.text);
        sub->menuAction()->setData(item.number);
        sub->menuAction()->setStatusTip(item.tip);
        for (const layout::MenuItem& inner : item.items)
            addItem(sub, inner);
        return;
    }
    QAction* action = menu->addAction(item.text);
    action->setData(item.number);
    action->setStatusTip(item.tip);
    const int number = item.number;
    connect(action, &QAction::triggered, this, [this, number] { onItem(number); });
}

void Frame::onItem(int number) {
    // A disabled item is not chosen; this holds for an item triggered otherwise too.
    if (!mayChooseMenuItem(number))
        return;
    switch (number) {
    case Item::PrinterSetup: {
        auto task = runPrinterSetup();
        Q_UNUSED(task); // runs on by itself until the dialog closes
        return;
    }
    case Item::Exit:
        close();
        return;
    case Item::Tile:
        m_area->tileSubWindows();
        return;
    case Item::Cascade:
        m_area->cascadeSubWindows();
        return;
    case Item::ArrangeIcons:
        arrangeIcons();
        return;
    default:
        startMenuScreen(number); // an item without a screen does nothing
        return;
    }
}

QCoro::Task<void> Frame::runPrinterSetup() {
    co_await setupPrinter(this);
}

void Frame::arrangeIcons() {
    int x = 0;
    for (QMdiSubWindow* child : openChildren(m_area)) {
        if (!child->isMinimized())
            continue;
        const QSize size = child->size();
        if (x > 0 && x + size.width() > m_area->viewport()->width())
            x = 0;
        child->move(x, m_area->viewport()->height() - size.height());
        x += size.width();
    }
}

void Frame::fitLargestWindow() {
    // Every window of the catalogue but the frame's own opens inside the work area.
    const QSizeF unit = dialogUnit(this);
    QSize largest;
    for (const layout::Window& d : layout::all())
        if (d.module != m_description.module)
            largest = largest.expandedTo(QSize(qRound(d.size.width() * unit.width()),
                                               qRound(d.size.height() * unit.height())));
    const QSize room = childWindowSize(m_area, largest);
    // The menu, the status bar and the area's own frame lie around the work area; the
    // window manager's frame around the whole.
    const QSize around = size() - m_area->viewport()->size();
    const QSize decoration = frameGeometry().size() - size();
    const QRect screenRoom = screen()->availableGeometry();
    const QSize wanted =
        (room + around).expandedTo(size()).boundedTo(screenRoom.size() - decoration);
    resize(wanted);
    const QSize outer = size() + decoration;
    const int lastX = std::max(screenRoom.left(), screenRoom.right() + 1 - outer.width());
    const int lastY = std::max(screenRoom.top(), screenRoom.bottom() + 1 - outer.height());
    move(std::clamp(x(), screenRoom.left(), lastX), std::clamp(y(), screenRoom.top(), lastY));
}

void Frame::fillWindowList() {
    for (QAction* action : std::as_const(m_windowListActions)) {
        m_windowMenu->removeAction(action);
        action->deleteLater();
    }
    m_windowListActions.clear();
    const QList<QMdiSubWindow*> children = openChildren(m_area);
    if (children.isEmpty())
        return;
    m_windowListActions.append(m_windowMenu->addSeparator());
    int index = 0;
    for (QMdiSubWindow* child : children) {
        ++index;
        const QString prefix = index < 10 ? QStringLiteral("&%1 ").arg(index) : QString();
        QAction* action = m_windowMenu->addAction(prefix + child->windowTitle());
        action->setCheckable(true);
        action->setChecked(child == m_area->activeSubWindow());
        QPointer<QMdiSubWindow> target = child;
        connect(action, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            if (target->isMinimized())
                target->showNormal();
            m_area->setActiveSubWindow(target);
        });
        m_windowListActions.append(action);
    }
}

QCoro::Task<bool> Frame::closeChildren() {
    QPointer<Frame> self = this;
    for (;;) {
        closeChildrenNow();
        const QList<QMdiSubWindow*> open = openChildren(m_area);
        if (!open.isEmpty()) {
            // A window that asks first (work not saved) answers later: the end goes on
            // once it has closed, and stops where the user chose to stay.
            QCoro::Task<bool> outcome = closeOutcome(open.last());
            const bool closed = co_await outcome;
            if (!self || !closed)
                co_return false;
            continue;
        }
        if (runningScreens() == 0)
            co_return true;
        // A screen still runs (it may be about to open its next window, say a document
        // between its progress window and its preview): look again shortly.
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        if (!self)
            co_return false;
    }
}

void Frame::closeChildrenNow() {
    // Newest first, so that a callee ends (and hands back to its caller) before its
    // caller's window closes. A screen may open a window as another closes; the bound
    // only guards against a screen that opens one every time.
    for (int guard = 0; guard < 1000; ++guard) {
        const QList<QMdiSubWindow*> open = openChildren(m_area);
        if (open.isEmpty())
            return;
        if (!open.last()->close())
            return;
    }
}

void Frame::closeEvent(QCloseEvent* event) {
    if (m_mayClose) {
        event->accept();
        return;
    }
    event->ignore();
    Q_EMIT closeRequested();
}

} // namespace lurm
