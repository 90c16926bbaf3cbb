#pragma once
// What the screen tests share: a frame (an MDI area that is the active window), the
// standard warnings answered from a script, table files in a temporary working directory
// filled with a few records, and ways to find the windows that screens open and to read
// what a list or a form shows.

#include "data/open.h"
#include "data/store.h"
#include "layouts/catalogue.h"
#include "shell/message_boxes.h"
#include "shell/window_builder.h"
#include "shell/windows.h"
#include "test_text.h"
#include "work_dir.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <vector>

namespace lurm::test {

// Lets posted events (timers of zero, deferred deletes, activations) run.
inline void settle(int rounds = 10) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Waits for a condition that the event loop brings about.
inline bool eventually(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, 10000);
}

// The frame: an MDI area, shown and active, that every screen opens its windows in.
// Warnings go to the message boxes, whose answers a test scripts beforehand.
struct Frame {
    QMdiArea area;
    Frame() {
        installMessageBoxPresenter();
        clearShownBoxes();
        area.resize(1200, 900);
        area.show();
        area.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&area));
        setMdiArea(&area);
    }
    ~Frame() {
        area.closeAllSubWindows();
        settle();
        setMdiArea(nullptr);
    }
};

// A child window of the frame of class W, or nullptr.
template <class W> W* child() {
    for (QMdiSubWindow* sub : mdiArea()->subWindowList())
        if (auto* w = qobject_cast<W*>(sub->widget()); w && sub->isVisible())
            return w;
    return nullptr;
}

// Tests name a window by its layout (layout::shopForm); the forms that take a module id
// are for a window in hand (w->description().module).

// The open window of `module`, or nullptr.
inline LayoutWindow* openWindow(const QString& module) {
    QMdiArea* area = mdiArea();
    if (!area)
        return nullptr;
    for (QMdiSubWindow* sub : area->subWindowList()) {
        auto* w = qobject_cast<LayoutWindow*>(sub->widget());
        if (w && w->description().module == module && !isClosed(w) && sub->isVisible())
            return w;
    }
    return nullptr;
}

inline int openWindows(const QString& module) {
    int n = 0;
    if (QMdiArea* area = mdiArea())
        for (QMdiSubWindow* sub : area->subWindowList()) {
            auto* w = qobject_cast<LayoutWindow*>(sub->widget());
            n += w && w->description().module == module && !isClosed(w) && sub->isVisible();
        }
    return n;
}

// Waits until the window of `module` is open and enabled (not waiting for a callee).
inline LayoutWindow* waitForWindow(const QString& module) {
    LayoutWindow* w = nullptr;
    eventually([&] {
        w = openWindow(module);
        return w && outerWindow(w)->isEnabled();
    });
    settle();
    return openWindow(module);
}

inline bool waitForClosed(const QString& module) {
    const bool closed = eventually([&] { return openWindow(module) == nullptr; });
    settle();
    return closed;
}

// The open window that `window` lays out, or nullptr.
inline LayoutWindow* openWindow(layout::Layout window) {
    return openWindow(layout::moduleOf(window));
}

inline int openWindows(layout::Layout window) {
    return openWindows(layout::moduleOf(window));
}

inline LayoutWindow* waitForWindow(layout::Layout window) {
    return waitForWindow(layout::moduleOf(window));
}

inline bool waitForClosed(layout::Layout window) {
    return waitForClosed(layout::moduleOf(window));
}

// Whether `w` is the window that `window` lays out.
inline bool isWindow(const LayoutWindow* w, layout::Layout window) {
    return w && w->description().module == layout::moduleOf(window);
}

// The last control of a window: Close of a list, Cancel of a form.
inline int lastControl(const LayoutWindow* w) {
    int last = 0;
    for (const auto& c : w->description().controls)
        last = std::max(last, c.number);
    return last;
}

inline void click(LayoutWindow* w, int control) {
    QWidget* widget = w->control(control);
    ASSERT_NE(widget, nullptr) << "no control " << control;
    QTest::mouseClick(widget, Qt::LeftButton);
}

inline QLineEdit* entry(LayoutWindow* w, int control) {
    return w->control<QLineEdit>(control);
}

inline QString shown(LayoutWindow* w, int control) {
    if (auto* e = w->control<QLineEdit>(control))
        return e->text();
    if (auto* l = w->control<QLabel>(control))
        return l->text();
    return {};
}

// Types `text` key by key into `widget`, Cyrillic letters included (QTest::keyClicks
// knows only ASCII keys).
inline void typeKeys(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
    }
}

// Replaces an entry's text as the user types it (the field has the focus).
inline void typeInto(LayoutWindow* w, int control, const QString& text) {
    QLineEdit* e = entry(w, control);
    ASSERT_NE(e, nullptr) << "no entry " << control;
    if (!e->hasFocus())
        e->setFocus(Qt::OtherFocusReason);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    typeKeys(e, text);
}

inline QWidget* focused() {
    return QApplication::focusWidget();
}

// The rows a list window shows: the texts of column `column`.
inline QStringList listRows(LayoutWindow* w, int column = 0) {
    QStringList rows;
    auto* list = w->control<QTableView>(1);
    for (int r = 0; list && r < list->model()->rowCount(); ++r)
        rows << list->model()->index(r, column).data().toString().trimmed();
    return rows;
}

inline QString highlighted(LayoutWindow* w, int column = 0) {
    auto* list = w->control<QTableView>(1);
    return list->currentIndex().isValid() ? list->model()
                                                ->index(list->currentIndex().row(), column)
                                                .data()
                                                .toString()
                                                .trimmed()
                                          : QString();
}

// ---- table contents --------------------------------------------------------------

// Runs `body` with `t` open, as a screen would have it.
inline void withTable(Table t, const std::function<void()>& body) {
    QCoro::waitFor(openCounted(t));
    body();
    releaseCounted(t);
}

// Stores a record filled by `fill`.
inline void seed(Table t, const std::function<void(Record&)>& fill) {
    withTable(t, [&] {
        Record r(t);
        fill(r);
        ASSERT_EQ(Store::instance().add(r), 0);
    });
}

// Every record of a table in the order of key `key`.
inline std::vector<Record> records(Table t, int key = 0) {
    std::vector<Record> all;
    withTable(t, [&] {
        View view(t, key);
        EXPECT_EQ(view.set(), 0);
        Record r(t);
        while (view.next(r) == Err::None)
            all.push_back(r);
    });
    return all;
}

inline QStringList texts(Table t, int field, int key = 0) {
    QStringList out;
    for (const Record& r : records(t, key))
        out << r.text(field);
    return out;
}

// A shop of `region`, packed (1) or not (0).
inline void seedShop(const char* name, const char* region, int packed = 0) {
    seed(Table::Magazin, [&](Record& r) {
        r.setText(MAG::MAGAZIN, qs(name));
        r.setText(MAG::REGION, qs(region));
        r.setNumber(MAG::UPAKOVKA, packed);
    });
}

// Products numbered from `first` on, so that they stand at places first, first + 1, ...
inline void seedProducts(const std::vector<const char*>& names, int first = 1) {
    for (std::size_t i = 0; i < names.size(); ++i)
        seed(Table::Lurm, [&](Record& r) {
            r.setNumber(LUR::N, first + int(i));
            r.setText(LUR::LURM, qs(names[i]));
        });
}

// A day as the date entries take it: "18.12.2026".
inline QString dayText(const QDate& d) {
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

// Keeps a table open for the length of a test step, as the list that calls a form has it.
struct Using {
    Table table;
    explicit Using(Table t) : table(t) { QCoro::waitFor(openCounted(t)); }
    ~Using() { releaseCounted(table); }
};

// The record whose key field `field` holds `value`, read and watched, as a list hands
// it to its form to change or delete it.
inline Record takeRecord(Table t, int key, int field, const QString& value) {
    Record r(t);
    r.setText(field, value);
    EXPECT_EQ(Store::instance().get(r, key), 0) << qPrintable(value);
    EXPECT_EQ(Store::instance().watch(r), 0);
    return r;
}

} // namespace lurm::test
