#pragma once
// The print preview (layout::printPreview, window "P9$PREVIEW:WINDOW", caption "Report Preview"):
// shows the pages of a report as a grid of thumbnails or as one zoomed page, pages
// through them, jumps to a page, changes the grid, and ends with Print or Exit.
//
// The preview only reads the report's pages; the report owns them. It may be opened while
// the report is still being made: it shows the pages there are, counts the pages as they
// come, and offers Save as PDF once the last page is made. A report that is abandoned
// closes its preview.

#include "layouts/print_preview_window.h"
#include "reports/engine/report.h"

#include <QMainWindow>
#include <QPointer>
#include <map>
#include <qcoro/qcorotask.h>
#include <vector>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QScrollArea;
class QSpinBox;
class QTimer;
class QToolButton;

namespace lurm {

class PageView;

// The seven zoom choices, in menu order.
enum class Zoom { None, PageWidth, Percent50, Percent75, Percent100, Percent200, Percent300 };

// Where the thumbnails go, in dialog units: every thumbnail is `size` large, the i-th
// (from 0) at positions[i].
struct ThumbnailGrid {
    QSize size;
    std::vector<QPoint> positions;
};
// The grid of across x down thumbnails of pages with height/width `pageRatio` in a
// window of `window` dialog units.
ThumbnailGrid thumbnailGrid(QSize window, int across, int down, double pageRatio);

class PreviewWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit PreviewWindow(const reports::Report& report, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    // True once the user has chosen Print; the window is then closed.
    bool printRequested() const { return m_print; }

    int totalPages() const { return m_total; }
    int currentPage() const { return m_current; }
    int across() const { return m_across; }
    int down() const { return m_down; }
    Zoom zoom() const { return m_zoom; }
    // The thumbnails of the grid (hidden ones included); empty when zoomed.
    std::vector<PageView*> thumbnails() const;
    // The zoomed page, or nullptr in thumbnail mode.
    PageView* zoomedPage() const;
    // The second and third parts of the status bar.
    QString pagesText() const;
    QString zoomText() const;

    // Actions and fields, as the menus and tool bar hold them.
    QAction* printAction() const { return m_printAction; }
    QAction* exitAction() const { return m_exitAction; }
    QAction* savePdfAction() const { return m_savePdfAction; }
    QAction* nextAction() const { return m_nextAction; }
    QAction* previousAction() const { return m_previousAction; }
    QAction* jumpAction() const { return m_jumpAction; }
    QAction* displayAction() const { return m_displayAction; }
    QAction* zoomAction(Zoom z) const;
    QMenu* viewMenu() const { return m_viewMenu; }
    QMenu* zoomPopup() const { return m_zoomPopup; }
    QToolButton* zoomButton() const { return m_zoomButton; }
    QSpinBox* pageField() const { return m_pageField; }
    QSpinBox* acrossField() const { return m_acrossField; }
    QSpinBox* downField() const { return m_downField; }

    void next();
    void previous();
    void setZoom(Zoom z);
    void showPage(int page); // makes `page` the current page, as typing it would
    void setGrid(int across, int down);

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool pagingKey(QEvent* event);
    void pagesAdded();
    void showPageCount();
    void enablePaging();
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void refresh();
    void showThumbnails();
    void showZoomed();
    void layOutThumbnails();
    void fillThumbnails();
    void updateControls();
    void removeThumbnails();
    void removeZoomed();
    double zoomFactor() const;
    QSize windowDialogUnits() const;
    void thumbnailClicked(int index);
    void zoomedClicked();
    QCoro::Task<void> jump();
    QCoro::Task<void> changeDisplay();
    QCoro::Task<void> savePdf();
    QCoro::Task<void> print();
    void finish(bool print);

    const reports::Report& m_report;
    const layout::Window m_description;
    int m_total = 0;
    int m_current = 1;
    int m_across = 1;
    int m_down = 1;
    int m_previousAcross = 0;
    int m_previousDown = 0;
    Zoom m_zoom = Zoom::None;
    QSizeF m_pageMm;
    QSize m_pagePixels; // the natural size of a page on the screen
    double m_pageRatio = 1.414;
    bool m_print = false;
    bool m_updating = false; // set while the fields are being redrawn
    // Pages that came while the report is made are counted at most every tenth of a
    // second, so that the scan is not held up redrawing the count for every page.
    QTimer* m_countTimer = nullptr;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_thumbnailArea = nullptr;
    std::vector<PageView*> m_thumbnails;
    QPointer<PageView> m_zoomed;

    QAction* m_printAction = nullptr;
    QAction* m_exitAction = nullptr;
    QAction* m_savePdfAction = nullptr;
    QAction* m_nextAction = nullptr;
    QAction* m_previousAction = nullptr;
    QAction* m_jumpAction = nullptr;
    QAction* m_displayAction = nullptr;
    std::map<int, QAction*> m_actions; // menu items by number
    std::vector<QAction*> m_zoomActions;
    std::vector<QAction*> m_popupActions;
    QMenu* m_viewMenu = nullptr;
    QMenu* m_zoomPopup = nullptr;
    QToolButton* m_zoomButton = nullptr;
    QSpinBox* m_pageField = nullptr;
    QSpinBox* m_acrossField = nullptr;
    QSpinBox* m_downField = nullptr;
    QLabel* m_pagesLabel = nullptr;
    QLabel* m_zoomLabel = nullptr;
};

// Shows the pages of `report` and completes when the preview closes: true when the user
// chose Print. The caller then prints (the preview prints nothing itself).
QCoro::Task<bool> printPreview(const reports::Report& report);

} // namespace lurm
