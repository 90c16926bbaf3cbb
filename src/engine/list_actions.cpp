// The list window's actions: its buttons and keys that call the record form, the popup
// menu, the extra buttons of a screen, and the pick that hands a record back. They run
// one at a time; while a form is open the list takes no other step.

#include "engine/list_engine.h"
#include "shell/coro.h"
#include "shell/window_builder.h"
#include "users/rights.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <algorithm>

namespace lurm {

int ListEngine::controlNumber(Button b) const {
    using layout::Role;
    const layout::Window& w = m_window->description();
    switch (b) {
    case Button::Select:
        return w.numberOf(Role::Select);
    case Button::Insert:
        return w.numberOf(Role::Insert);
    case Button::Change:
        return w.numberOf(Role::Change);
    case Button::Delete:
        return w.numberOf(Role::Delete);
    case Button::Close:
        return w.numberOf(Role::Close);
    }
    return 0;
}

bool ListEngine::mayUse(Button b) const {
    const Role role = currentActor().role;
    switch (b) {
    case Button::Insert:
        return rights::mayWrite(role, m_d.table, rights::Write::Insert);
    case Button::Change:
        return rights::mayWrite(role, m_d.table, rights::Write::Change);
    case Button::Delete:
        return rights::mayWrite(role, m_d.table, rights::Write::Delete);
    case Button::Select:
    case Button::Close:
        break;
    }
    return true;
}

bool ListEngine::mayUseActions() const {
    return rights::mayWrite(currentActor().role, m_d.table, rights::Write::Insert);
}

void ListEngine::setUpButtons() {
    for (Button b :
         {Button::Select, Button::Insert, Button::Change, Button::Delete, Button::Close}) {
        if (!m_d.updateButtons && b != Button::Select && b != Button::Close)
            continue;
        if (auto* button = m_window->control<QAbstractButton>(controlNumber(b))) {
            connect(button, &QAbstractButton::clicked, this, [this, b] { press(b); });
            if (!mayUse(b))
                button->setEnabled(false);
        }
    }
    for (const auto& [number, start] : m_d.extraButtons) {
        Q_UNUSED(start);
        if (auto* button = m_window->control<QAbstractButton>(number))
            connect(button, &QAbstractButton::clicked, this, [this, n = number] { pressExtra(n); });
    }
    for (const auto& [number, start] : m_d.highlightedButtons) {
        Q_UNUSED(start);
        if (auto* button = m_window->control<QAbstractButton>(number))
            connect(button, &QAbstractButton::clicked, this, [this, n = number] { pressExtra(n); });
    }
    for (const auto& [number, action] : m_d.extraActions) {
        Q_UNUSED(action);
        if (auto* button = m_window->control<QAbstractButton>(number)) {
            connect(button, &QAbstractButton::clicked, this, [this, n = number] { pressExtra(n); });
            button->setEnabled(mayUseActions());
        }
    }
    const int selectNumber = controlNumber(Button::Select);
    if (auto* select = m_window->control<QPushButton>(selectNumber)) {
        select->setVisible(selectMode());
        select->setEnabled(selectMode());
        m_window->setDefaultButton(selectMode() ? selectNumber : 0);
    }

    // Esc closes the list as "Закрыть" does (a pick list then returns nothing).
    new QShortcut(
        QKeySequence(Qt::Key_Escape), m_window, this, [this] { press(Button::Close); },
        Qt::WidgetWithChildrenShortcut);
}

QStringList ListEngine::popupTexts() const {
    const bool rows = !m_controller->isEmpty();
    const bool canSelect = selectMode() && rows;
    QStringList texts;
    if (!m_d.updateButtons)
        texts = {canSelect ? QStringLiteral("&Select") : QStringLiteral("~&Select")};
    else if (!m_d.updateForm)
        texts = {canSelect ? QStringLiteral("Выбрать") : QStringLiteral("~Выбрать")};
    else
        texts = {mayUse(Button::Insert) ? QStringLiteral("Добавить") : QStringLiteral("~Добавить"),
                 rows && mayUse(Button::Change) ? QStringLiteral("Изменить")
                                                : QStringLiteral("~Изменить"),
                 rows && mayUse(Button::Delete) ? QStringLiteral("Удалить")
                                                : QStringLiteral("~Удалить"),
                 QStringLiteral("-"),
                 canSelect ? QStringLiteral("Выбрать") : QStringLiteral("~Выбрать")};
    if (!m_d.popupItems.empty())
        texts << QStringLiteral("-");
    for (const auto& item : m_d.popupItems) {
        const bool writes = m_d.extraActions.count(item.second) > 0;
        texts << (writes && !mayUseActions() ? QLatin1Char('~') + item.first : item.first);
    }
    return texts;
}

void ListEngine::onPopup(const QPoint& globalPos) {
    if (m_running)
        return;
    takeViewRow();
    delete m_menu;
    m_menu = new QMenu(m_list);
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString& entry : popupTexts()) {
        if (entry == QStringLiteral("-")) {
            m_menu->addSeparator();
            continue;
        }
        const bool greyed = entry.startsWith(QLatin1Char('~'));
        const QString text = greyed ? entry.mid(1) : entry;
        QAction* action = m_menu->addAction(text);
        action->setEnabled(!greyed);
        const auto extra = std::find_if(m_d.popupItems.begin(), m_d.popupItems.end(),
                                        [&](const auto& item) { return item.first == text; });
        if (extra != m_d.popupItems.end()) {
            connect(action, &QAction::triggered, this,
                    [this, n = extra->second] { pressExtra(n); });
            continue;
        }
        Button b = Button::Select;
        if (text == QStringLiteral("Добавить"))
            b = Button::Insert;
        else if (text == QStringLiteral("Изменить"))
            b = Button::Change;
        else if (text == QStringLiteral("Удалить"))
            b = Button::Delete;
        connect(action, &QAction::triggered, this, [this, b] {
            press(b);
            if (b != Button::Select)
                postNewSelection();
        });
    }
    m_menu->popup(globalPos); // shown without a nested event loop
}

void ListEngine::press(Button b) {
    // Keys and the popup menu press buttons too: a write the user may not make is never
    // started (and the store would refuse it).
    if (m_running || m_closing || !mayUse(b))
        return;
    switch (b) {
    case Button::Select:
        takeHighlighted();
        if (!selectMode() || m_controller->isEmpty())
            return;
        m_response = Response::Completed;
        closeWindow();
        return;
    case Button::Close:
        m_response = Response::Cancelled;
        closeWindow();
        return;
    default:
        detach(runButton(b));
    }
}

void ListEngine::pressExtra(int number) {
    if (m_running || m_closing)
        return;
    if (m_d.extraActions.count(number)) {
        if (!mayUseActions())
            return;
        detach(runExtraAction(number));
        return;
    }
    takeHighlighted();
    if (auto it = m_d.extraButtons.find(number); it != m_d.extraButtons.end() && it->second)
        it->second();
    if (auto it = m_d.highlightedButtons.find(number);
        it != m_d.highlightedButtons.end() && it->second)
        it->second(m_controller->isEmpty() ? Record(m_d.table) : m_controller->current());
    m_ownRequest = m_entryRequest;
    refreshWindow(false);
}

QCoro::Task<void> ListEngine::runButton(Button b) {
    ++m_running;
    QPointer<LayoutWindow> window(m_window);
    takeHighlighted();
    Request request = Request::Insert;
    if (b == Button::Change)
        request = Request::Change;
    else if (b == Button::Delete)
        request = Request::Delete;
    // The form works on the list's own record: cleared for an insert, and holding what
    // the form stored afterwards, so that the list can find it.
    Record& rec = m_controller->current();
    if (b == Button::Insert)
        rec.clear();

    Response response = Response::Cancelled;
    if (m_d.updateForm && (b == Button::Insert || !m_controller->isEmpty())) {
        m_ownRequest = request;
        QCoro::Task<Response> form = m_d.updateForm(request, rec, m_window);
        response = co_await form;
    }
    if (window && !m_closing) {
        m_controller->setVisibleRows(readVisibleRows());
        if (showAnswer(m_controller->afterForm(request, response))) {
            m_ownRequest = m_entryRequest;
            m_response = Response::Cancelled;
            m_list->setFocus();
            postNewSelection();
        }
    }
    --m_running;
    Q_EMIT actionEnded();
}

QCoro::Task<void> ListEngine::runExtraAction(int number) {
    ++m_running;
    QPointer<LayoutWindow> window(m_window);
    takeHighlighted();
    QCoro::Task<void> action = m_d.extraActions.at(number)(m_window);
    co_await action;
    if (window && !m_closing) {
        // The action wrote the table: show what it wrote, as after an activation.
        refreshWindow(true);
        if (m_list)
            m_list->setFocus();
        postNewSelection();
    }
    --m_running;
    Q_EMIT actionEnded();
}

} // namespace lurm
