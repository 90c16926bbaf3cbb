#include "shell/resizer.h"

#include "shell/positions.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMovie>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

namespace lurm {

namespace {

constexpr qint64 unity = 10000; // scale factors are kept in ten-thousandths

// current / designed, to four decimals, rounded.
qint64 scaleOf(int current, int designed) {
    if (designed <= 0)
        return unity;
    return (qint64(current) * unity * 2 + designed) / (qint64(designed) * 2);
}

// A length times a scale, fraction dropped.
int scaled(qint64 length, qint64 scale) {
    return int(length * scale / unity);
}

// One axis of one control: where it starts and how long it is.
struct Span {
    int start;
    int length;
};

// The rule of one axis, as the horizontal values (1, 2, 4, 8, 16).
enum Rule { Scale = 0, KeepStart = 1, KeepEnd = 2, KeepNear = 4, KeepCentre = 8, Nearest = 16 };

Span layoutAxis(Span designed, int designedWindow, int currentWindow, qint64 scale, int rule,
                bool fixedLength) {
    Span span{scaled(designed.start, scale),
              fixedLength ? designed.length : scaled(designed.length, scale)};
    if (rule == Nearest) {
        const int toEnd = designedWindow - designed.start - designed.length;
        rule = toEnd < designed.start ? KeepEnd : KeepNear;
    }
    if (scale == unity)
        return span;
    const int fromEnd = designedWindow - designed.start;
    switch (rule) {
    case KeepStart:
        span.start = designed.start;
        break;
    case KeepEnd:
        span.start = currentWindow - (fixedLength ? fromEnd : scaled(fromEnd, scale));
        break;
    case KeepNear:
        span.start = fixedLength ? designed.start : scaled(designed.start, scale);
        break;
    case KeepCentre: {
        // current / 2 + (designed - designedWindow / 2), worked in halves to stay exact
        const qint64 offsetTwice = 2 * qint64(designed.start) - designedWindow;
        span.start = fixedLength
                         ? int((currentWindow + offsetTwice) / 2)
                         : int((qint64(currentWindow) * unity + offsetTwice * scale) / (2 * unity));
        break;
    }
    default:
        break;
    }
    return span;
}

bool managedByLayout(QLayout* layout, const QWidget* widget) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget)
            return true;
        if (item->layout() && managedByLayout(item->layout(), widget))
            return true;
    }
    return false;
}

bool isControl(const QWidget* container, const QWidget* widget) {
    if (widget->isWindow() || widget->objectName().startsWith(QLatin1String("qt_")))
        return false;
    if (container->layout() && managedByLayout(container->layout(), widget))
        return false;
    const ControlKind kind = controlKind(widget);
    return kind != ControlKind::Menu && kind != ControlKind::MenuItem;
}

// A widget whose children the window places by geometry, like its own.
bool placesChildren(const QWidget* widget) {
    if (widget->layout())
        return false;
    const QMetaObject* type = widget->metaObject();
    return qobject_cast<const QGroupBox*>(widget) || type == &QWidget::staticMetaObject ||
           type == &QFrame::staticMetaObject;
}

// The pages of a tab widget or a stacked widget: placed by their owner, but holding
// controls placed by geometry.
QList<QWidget*> pagesOf(QWidget* widget) {
    QList<QWidget*> pages;
    if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
        for (int i = 0; i < tabs->count(); ++i)
            pages.append(tabs->widget(i));
    } else if (auto* stack = qobject_cast<QStackedWidget*>(widget)) {
        for (int i = 0; i < stack->count(); ++i)
            pages.append(stack->widget(i));
    }
    return pages;
}

} // namespace

ControlKind controlKind(const QWidget* control) {
    const QVariant assigned = control->property("lurmKind");
    if (assigned.isValid())
        return ControlKind(assigned.toInt());
    if (qobject_cast<const QMenuBar*>(control) || qobject_cast<const QMenu*>(control))
        return ControlKind::Menu;
    if (qobject_cast<const QCheckBox*>(control))
        return ControlKind::Check;
    if (qobject_cast<const QRadioButton*>(control))
        return ControlKind::Radio;
    if (qobject_cast<const QAbstractButton*>(control))
        return ControlKind::Button;
    if (qobject_cast<const QAbstractSpinBox*>(control))
        return ControlKind::Spin;
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->isEditable() ? ControlKind::Combo : ControlKind::DropCombo;
    if (qobject_cast<const QLineEdit*>(control))
        return ControlKind::Entry;
    if (qobject_cast<const QTextEdit*>(control) || qobject_cast<const QPlainTextEdit*>(control))
        return ControlKind::TextBox;
    if (qobject_cast<const QGroupBox*>(control))
        return ControlKind::Group;
    if (qobject_cast<const QTabWidget*>(control))
        return ControlKind::Sheet;
    if (qobject_cast<const QAbstractItemView*>(control))
        return ControlKind::List;
    if (qobject_cast<const QProgressBar*>(control))
        return ControlKind::Progress;
    if (auto* label = qobject_cast<const QLabel*>(control)) {
        if (!label->pixmap().isNull() || !label->picture().isNull() || label->movie())
            return ControlKind::Image;
        return label->buddy() ? ControlKind::Prompt : ControlKind::Text;
    }
    return ControlKind::Other;
}

Strategies strategiesFor(ControlKind kind, int mode) {
    if (mode != Resizer::ByKind)
        return {};
    switch (kind) {
    case ControlKind::Button:
        return {Position::NearestX | Position::NearestY, Size::KeepWidth | Size::KeepHeight};
    case ControlKind::Check:
    case ControlKind::Radio:
        return {Position::Scale, Size::KeepWidth | Size::KeepHeight};
    case ControlKind::Entry:
    case ControlKind::Combo:
    case ControlKind::Spin:
    case ControlKind::DropCombo:
        return {Position::Scale, Size::KeepHeight};
    default:
        return {};
    }
}

// Re-lays the window out whenever it is resized.
class Resizer::Watcher : public QObject {
public:
    Watcher(Resizer* resizer, QWidget* window) : m_resizer(resizer) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            m_resizer->apply();
        return false;
    }

private:
    Resizer* m_resizer;
};

Resizer::Resizer(QWidget* window, int mode) : m_window(window), m_mode(mode) {
    m_original = window->geometry();
    m_previous = m_original;
    collect(window, -1, QPoint());
    m_watcher = std::make_unique<Watcher>(this, window);
}

Resizer::~Resizer() = default;

void Resizer::collect(QWidget* container, int anchor, QPoint offsetFromAnchor) {
    for (QObject* child : container->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || !isControl(container, widget))
            continue;
        add(widget, anchor, offsetFromAnchor);
        const int self = int(m_controls.size()) - 1;
        if (placesChildren(widget))
            collect(widget, self, QPoint());
        for (QWidget* page : pagesOf(widget))
            collect(page, self, page->mapTo(widget, QPoint()));
    }
}

void Resizer::add(QWidget* control, int anchor, QPoint parentOffset) {
    Control c;
    c.widget = control;
    c.kind = controlKind(control);
    c.strategies = strategiesFor(c.kind, m_mode);
    c.designed = QRect(control->mapTo(m_window, QPoint()), control->size());
    c.anchor = anchor;
    c.parentOffset = parentOffset;
    m_controls.push_back(c);
}

void Resizer::setStrategies(QWidget* control, Strategies strategies) {
    for (Control& c : m_controls)
        if (c.widget == control)
            c.strategies = strategies;
}

QRect Resizer::placed(const Control& c, QSize window, qint64 scaleX, qint64 scaleY) const {
    const quint16 position = c.strategies.position;
    const Span x =
        layoutAxis({c.designed.x(), c.designed.width()}, m_original.width(), window.width(), scaleX,
                   position & 0xff, c.strategies.size & Size::KeepWidth);
    const Span y =
        layoutAxis({c.designed.y(), c.designed.height()}, m_original.height(), window.height(),
                   scaleY, position >> 8, c.strategies.size & Size::KeepHeight);
    int width = x.length;
    // A text designed one unit wide is sized by its content, not by the design.
    if (c.kind == ControlKind::Text && c.widget &&
        qRound(c.designed.width() / dialogUnit(m_window).width()) == 1)
        width = c.widget->sizeHint().width();
    return QRect(x.start, y.start, width, y.length);
}

void Resizer::apply() {
    if (!m_window)
        return;
    const QRect current = m_window->geometry();
    if (current.size() == m_previous.size())
        return;
    m_previous = current;
    if (m_controls.empty())
        return;
    const qint64 scaleX = scaleOf(current.width(), m_original.width());
    const qint64 scaleY = scaleOf(current.height(), m_original.height());

    // Every new place first, in window coordinates; then each control is put there
    // relative to its parent, whose own new place is known by then.
    std::vector<QRect> rects;
    rects.reserve(m_controls.size());
    for (const Control& c : m_controls)
        rects.push_back(placed(c, current.size(), scaleX, scaleY));

    const bool updatesWereEnabled = m_window->updatesEnabled();
    m_window->setUpdatesEnabled(false);
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        const Control& c = m_controls[i];
        if (!c.widget)
            continue;
        const QPoint anchorOrigin = c.anchor < 0 ? QPoint() : rects[c.anchor].topLeft();
        c.widget->setGeometry(rects[i].translated(-(anchorOrigin + c.parentOffset)));
    }
    m_window->setUpdatesEnabled(updatesWereEnabled);
}

void Resizer::release() {
    m_watcher.reset();
    m_controls.clear();
}

} // namespace lurm
