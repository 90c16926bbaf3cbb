#pragma once
// The window builder: turns a layout description (layouts/layout.h) into a Qt window,
// the content of an MDI child, with a map from control number to widget.
//
// What every built window does the same way:
// - geometry from dialog units (a quarter of the average character width across, an
//   eighth of the character height down, in the window's font);
// - keyboard order = control order;
// - Enter presses the focused push button, else the window's default button (an MDI
//   child has no QDialog to do it);
// - every control exposes its text to accessibility: buttons by their text, entries by
//   the text of their prompt (the prompt is the buddy), displays by the value they show
//   (their prompt is their description), the window by its caption;
// - minimum size from the description, and a proportional resizer;
// - each widget carries the dynamic properties "lurmControl" (its number), "lurmKind"
//   (its kind for the resizer), and, where described, "lurmBind" and "lurmPicture".
//
// A screen opens its window like this:
//   LayoutWindow* w = openLayoutWindow(layout::moduleOf(layout::regionsList));
//   ... co_await the engine / untilClosed(w) ...  // built, shown, position restored
//   saveLayoutWindowPosition(w);                   // right after it closed

#include "layouts/layout.h"

#include <QWidget>
#include <map>
#include <memory>

class QButtonGroup;
class QPushButton;

namespace lurm {

class Resizer;

class LayoutWindow : public QWidget {
    Q_OBJECT
public:
    explicit LayoutWindow(const layout::Window& description, QWidget* parent = nullptr);
    ~LayoutWindow() override;

    const layout::Window& description() const { return m_description; }

    // The widget of control `number`, or nullptr. A tab's widget is its page.
    QWidget* control(int number) const;
    template <class W> W* control(int number) const { return qobject_cast<W*>(control(number)); }
    const std::map<int, QWidget*>& controls() const { return m_controls; }
    // The number of `widget`'s control, or 0.
    static int numberOf(const QWidget* widget);

    // The radio buttons of option group `number` (ids are the radios' numbers).
    QButtonGroup* optionGroup(int number) const;

    // The button that Enter presses: the visible, enabled default button, or nullptr.
    QPushButton* defaultButton() const;
    // Makes button `number` the default button (0: none).
    void setDefaultButton(int number);

    // Dialog units to pixels in this window's font.
    QRect toPixels(const QRect& dialogUnits) const;
    QSize toPixels(const QSize& dialogUnits) const;

    Resizer& resizer() { return *m_resizer; }

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    QWidget* create(const layout::Control& c);
    void attachPrompts();
    void orderKeyboard();

    layout::Window m_description;
    std::map<int, QWidget*> m_controls;
    std::map<int, QButtonGroup*> m_groups;
    std::unique_ptr<Resizer> m_resizer;
};

// Builds the window of `description` (not shown).
LayoutWindow* buildWindow(const layout::Window& description);
// Builds the window of `module`; nullptr when no description of it exists.
LayoutWindow* buildWindow(const QString& module);

// Builds the window of `module`, shows it as a child of the frame (openChild), restores
// its position from its section and lays out its controls for the restored size.
// nullptr when no description of the module exists.
LayoutWindow* openLayoutWindow(const QString& module);
// Shows an already built window the same way.
void openLayoutWindow(LayoutWindow* window);
// Saves the window's position into its section (call it right after the window closed).
void saveLayoutWindowPosition(LayoutWindow* window);

// A control's text without the mnemonic marks ("&Select" -> "Select", "&&" -> "&").
QString plainText(const QString& text);

} // namespace lurm
