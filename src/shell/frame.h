#pragma once
// The frame window (layout::frame): the multi-document parent window with the application's
// menu. It holds no data and opens no table; a menu item with a screen registered for it
// starts that screen through the screen registry, the others are the windowing system's
// own actions.
//
// Closing the frame (by "Выход", the close box or the end of the session) does not close
// it at once: it asks the frame procedure (runFrame, app.h) to close every child window
// first, so that each screen ends in its usual way, and only then to save the frame's
// position and close it.

#include "data/bakery_settings.h"
#include "layouts/layout.h"

#include <QMainWindow>
#include <QPixmap>
#include <qcoro/qcorotask.h>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;

namespace lurm {

class Frame : public QMainWindow {
    Q_OBJECT
public:
    Frame();
    ~Frame() override;

    QMdiArea* area() const { return m_area; }
    const layout::Window& description() const { return m_description; }

    // The action of menu item `number` (a menu's own action for a menu), or nullptr.
    QAction* menuAction(int number) const;

    // Closes every child window, newest first (a callee before its caller), and waits
    // until every screen has ended. A window that asks before it closes is waited for.
    // False if a window refused to close, or its user chose to stay.
    QCoro::Task<bool> closeChildren();
    // The same without waiting, for the end of the session: closes what will close.
    void closeChildrenNow();

    // From now on a close request closes the frame itself.
    void allowClose() { m_mayClose = true; }

    // Shows the bakery's settings as they are now: the supplier's identification in the
    // caption, and in the status line whether the requisites are still the sample's.
    void showSettings();

    // Shows who works at the station (data/actor.h): the items of the windows their role
    // may not open are disabled, and the status line names the user and the role.
    void showActor();

    // Arranges the minimised child windows in a row along the bottom of the area.
    void arrangeIcons();

    // For a first start, with no position saved: makes the frame large enough for its
    // work area to hold the largest window it opens, within the available part of its
    // screen, and keeps it on that screen. Call it once the frame is shown.
    void fitLargestWindow();

Q_SIGNALS:
    // The user (or the session) asked to close the frame; emitted once per request.
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    QMenu* addMenu(const layout::MenuItem& menu);
    void addItem(QMenu* menu, const layout::MenuItem& item);
    void onItem(int number);
    void fillWindowList();
    QCoro::Task<void> runPrinterSetup();

    layout::Window m_description;
    QMdiArea* m_area = nullptr;
    QMenu* m_windowMenu = nullptr;
    QLabel* m_settingsNote = nullptr;
    QLabel* m_actorNote = nullptr;
    QList<QAction*> m_windowListActions;
    bool m_mayClose = false;
};

// The caption of the frame: the bakery's title line, then the supplier's identification
// (of the requisites stored now, or of `supplier`).
QString frameCaption();
QString frameCaption(const SupplierRequisites& supplier);
// The application's icon (the frame's), loaded from the resources.
QPixmap frameIcon();

// Whether the station's user may open what menu item `number` starts (items the frame
// handles itself and menus: always).
bool mayChooseMenuItem(int number);
// Has every open frame show the actor as it is now (after the first user was created).
void showActorInFrames();

} // namespace lurm
