#include "shell/window_builder.h"

#include "shell/positions.h"
#include "shell/resizer.h"
#include "shell/windows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <set>

namespace lurm {

namespace {

using layout::Kind;

// The resizer's kind of each described kind (a tab page is laid out by its sheet).
ControlKind resizerKind(Kind kind) {
    switch (kind) {
    case Kind::Prompt:
        return ControlKind::Prompt;
    case Kind::Entry:
        return ControlKind::Entry;
    case Kind::Button:
        return ControlKind::Button;
    case Kind::Check:
        return ControlKind::Check;
    case Kind::OptionGroup:
        return ControlKind::Group;
    case Kind::Radio:
        return ControlKind::Radio;
    case Kind::List:
        return ControlKind::List;
    case Kind::Sheet:
        return ControlKind::Sheet;
    case Kind::Spin:
        return ControlKind::Spin;
    case Kind::Progress:
        return ControlKind::Progress;
    case Kind::Image:
        return ControlKind::Image;
    case Kind::Text:
        return ControlKind::Text;
    case Kind::Tab:
        break;
    }
    return ControlKind::Other;
}

// The width of an "@sN" picture, or 0.
int textPictureWidth(const QString& picture) {
    static const QRegularExpression pattern(QStringLiteral("^@[sS](\\d+)$"));
    const QRegularExpressionMatch m = pattern.match(picture.trimmed());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QFont fontOf(const layout::Font& desc, QFont font) {
    if (!desc.family.isEmpty())
        font.setFamily(desc.family);
    if (desc.pointSize > 0)
        font.setPointSize(desc.pointSize);
    if (desc.bold)
        font.setBold(true);
    return font;
}

QLineEdit* makeEntry(const layout::Control& c, QWidget* parent) {
    auto* entry = new QLineEdit(parent);
    if (const int width = textPictureWidth(c.picture))
        entry->setMaxLength(width);
    entry->setReadOnly(c.readOnly);
    return entry;
}

QTableView* makeList(QWidget* parent) {
    auto* list = new QTableView(parent);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setTabKeyNavigation(false);
    list->verticalHeader()->hide();
    list->setWordWrap(false);
    return list;
}

QTabWidget* makeSheet(QWidget* parent) {
    auto* sheet = new QTabWidget(parent);
    // The sheet only frames the controls above it; the keyboard goes to those.
    sheet->setFocusPolicy(Qt::NoFocus);
    sheet->tabBar()->setFocusPolicy(Qt::NoFocus);
    return sheet;
}

QLabel* makeImage(const layout::Control& c, QWidget* parent) {
    auto* image = new QLabel(parent);
    image->setPixmap(QPixmap(c.picture));
    image->setScaledContents(true);
    return image;
}

bool isEnterKey(const QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           mods == Qt::NoModifier;
}

} // namespace

QString plainText(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'&')
            continue;
        plain += text[i];
    }
    return plain;
}

LayoutWindow::LayoutWindow(const layout::Window& description, QWidget* parent)
    : QWidget(parent), m_description(description) {
    setWindowTitle(m_description.caption);
    setAccessibleName(m_description.caption);
    if (!m_description.icon.isEmpty())
        setWindowIcon(QIcon(m_description.icon));
    else if (!QApplication::windowIcon().isNull())
        setWindowIcon(QApplication::windowIcon());
    build();
    const QSize designed = toPixels(m_description.size);
    resize(designed);
    if (m_description.resizable)
        setMinimumSize(toPixels(m_description.minimumSize()));
    else
        setFixedSize(designed);
    if (m_description.position.x() >= 0 && m_description.position.y() >= 0)
        setProperty("lurmPosition", toPixels(QRect(m_description.position, QSize())).topLeft());
    m_resizer = std::make_unique<Resizer>(this, Resizer::Proportional);
}

LayoutWindow::~LayoutWindow() = default;

QWidget* LayoutWindow::control(int number) const {
    auto it = m_controls.find(number);
    return it == m_controls.end() ? nullptr : it->second;
}

int LayoutWindow::numberOf(const QWidget* widget) {
    return widget ? widget->property("lurmControl").toInt() : 0;
}

QButtonGroup* LayoutWindow::optionGroup(int number) const {
    auto it = m_groups.find(number);
    return it == m_groups.end() ? nullptr : it->second;
}

QPushButton* LayoutWindow::defaultButton() const {
    for (const auto& [number, widget] : m_controls) {
        auto* button = qobject_cast<QPushButton*>(widget);
        if (button && button->isDefault() && button->isVisibleTo(this) && button->isEnabled())
            return button;
    }
    return nullptr;
}

void LayoutWindow::setDefaultButton(int number) {
    for (const auto& [n, widget] : m_controls)
        if (auto* button = qobject_cast<QPushButton*>(widget))
            button->setDefault(n == number);
}

QRect LayoutWindow::toPixels(const QRect& du) const {
    const QSizeF unit = dialogUnit(this);
    return QRect(qRound(du.x() * unit.width()), qRound(du.y() * unit.height()),
                 qRound(du.width() * unit.width()), qRound(du.height() * unit.height()));
}

QSize LayoutWindow::toPixels(const QSize& du) const {
    return toPixels(QRect(QPoint(), du)).size();
}

QSize LayoutWindow::sizeHint() const {
    return toPixels(m_description.size);
}

void LayoutWindow::keyPressEvent(QKeyEvent* event) {
    if (isEnterKey(event)) {
        // A focused push button takes Enter itself, as in a dialog; otherwise the
        // default button does.
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        QPushButton* target = focused && isAncestorOf(focused) ? focused : defaultButton();
        if (target && target->isEnabled()) {
            target->click();
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void LayoutWindow::build() {
#ifndef NDEBUG
    // Each role but the list stands once: the engines find their buttons by it.
    std::set<layout::Role> roles;
    for (const layout::Control& c : m_description.controls)
        if (c.role != layout::Role::None && c.role != layout::Role::List)
            Q_ASSERT_X(roles.insert(c.role).second, "LayoutWindow",
                       "a control role stands twice in one window");
#endif
    for (const layout::Control& c : m_description.controls) {
        QWidget* widget = create(c);
        if (!widget)
            continue;
        widget->setProperty("lurmControl", c.number);
        if (c.kind != Kind::Tab) {
            widget->setProperty("lurmKind", int(resizerKind(c.kind)));
            widget->setGeometry(toPixels(c.rect));
        }
        if (!c.bind.isEmpty())
            widget->setProperty("lurmBind", c.bind);
        if (!c.picture.isEmpty())
            widget->setProperty("lurmPicture", c.picture);
        if (!c.tip.isEmpty())
            widget->setStatusTip(
                QCoreApplication::translate("StatusBar", c.tip.toUtf8().constData()));
        if (c.font.isSet())
            widget->setFont(fontOf(c.font, font()));
        if (c.hidden)
            widget->setVisible(false);
        if (c.disabled)
            widget->setEnabled(false);
        m_controls[c.number] = widget;
    }
    // Frames go beneath the controls placed over them, and a frame beneath the frames
    // numbered after it (a sheet under the option groups drawn on it): lowering them
    // last to first leaves the first at the bottom.
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it)
        if (qobject_cast<QTabWidget*>(it->second) || qobject_cast<QGroupBox*>(it->second))
            it->second->lower();
    attachPrompts();
    orderKeyboard();
}

QWidget* LayoutWindow::create(const layout::Control& c) {
    switch (c.kind) {
    case Kind::Prompt: {
        auto* label = new QLabel(c.text, this);
        label->setTextFormat(Qt::PlainText);
        return label;
    }
    case Kind::Text: {
        auto* text = new QLabel(c.text, this);
        text->setTextFormat(Qt::PlainText);
        return text;
    }
    case Kind::Entry:
        return makeEntry(c, this);
    case Kind::Button: {
        auto* button = new QPushButton(c.text, this);
        button->setAutoDefault(false);
        button->setDefault(c.isDefault);
        button->setAccessibleName(plainText(c.text));
        return button;
    }
    case Kind::Check: {
        auto* check = new QCheckBox(c.text, this);
        check->setAccessibleName(plainText(c.text));
        return check;
    }
    case Kind::OptionGroup: {
        auto* group = new QGroupBox(c.text, this);
        group->setAccessibleName(plainText(c.text));
        group->setFocusPolicy(Qt::NoFocus);
        m_groups[c.number] = new QButtonGroup(this);
        return group;
    }
    case Kind::Radio: {
        auto* radio = new QRadioButton(c.text, this);
        radio->setAccessibleName(plainText(c.text));
        if (QButtonGroup* group = optionGroup(c.parent))
            group->addButton(radio, c.number);
        return radio;
    }
    case Kind::List:
        return makeList(this);
    case Kind::Sheet:
        return makeSheet(this);
    case Kind::Tab: {
        auto* sheet = qobject_cast<QTabWidget*>(control(c.parent));
        if (!sheet)
            return nullptr;
        auto* page = new QWidget;
        page->setAccessibleName(plainText(c.text));
        sheet->addTab(page, c.text);
        // A sheet whose tabs have no titles shows just its frame.
        bool titled = false;
        for (int i = 0; i < sheet->count(); ++i)
            titled = titled || !sheet->tabText(i).isEmpty();
        sheet->tabBar()->setVisible(titled);
        return page;
    }
    case Kind::Spin:
        return new QSpinBox(this);
    case Kind::Progress: {
        auto* progress = new QProgressBar(this);
        progress->setRange(0, 100);
        progress->setValue(0);
        return progress;
    }
    case Kind::Image:
        return makeImage(c, this);
    }
    return nullptr;
}

void LayoutWindow::attachPrompts() {
    for (const layout::Control& c : m_description.controls) {
        auto* prompt = qobject_cast<QLabel*>(control(c.prompt));
        QWidget* widget = control(c.number);
        if (!prompt || !widget)
            continue;
        prompt->setBuddy(widget);
        // A screen reader reads a display by its own text, the value it shows ("50"), and
        // its prompt ("ВСЕГО :") describes it; an entry is named by its prompt and gives
        // its value as the entry's text.
        if (c.kind == Kind::Text)
            widget->setAccessibleDescription(plainText(prompt->text()));
        else
            widget->setAccessibleName(plainText(prompt->text()));
    }
}

void LayoutWindow::orderKeyboard() {
    QWidget* previous = nullptr;
    for (const layout::Control& c : m_description.controls) {
        QWidget* widget = control(c.number);
        if (!widget || widget->focusPolicy() == Qt::NoFocus || c.kind == Kind::Tab)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

LayoutWindow* buildWindow(const layout::Window& description) {
    return new LayoutWindow(description);
}

LayoutWindow* buildWindow(const QString& module) {
    const layout::Window* description = layout::find(module);
    return description ? buildWindow(*description) : nullptr;
}

void openLayoutWindow(LayoutWindow* window) {
    openChild(window);
    const layout::Window& d = window->description();
    if (!d.section.isEmpty())
        restorePosition(window, d.section, d.resizable);
    window->resizer().apply();
}

LayoutWindow* openLayoutWindow(const QString& module) {
    LayoutWindow* window = buildWindow(module);
    if (window)
        openLayoutWindow(window);
    return window;
}

void saveLayoutWindowPosition(LayoutWindow* window) {
    if (window && !window->description().section.isEmpty())
        savePosition(window, window->description().section);
}

} // namespace lurm
