#pragma once
// Values a window shows besides its records: the controls bound to a window parameter
// ("data", "mag", "izd[3]", "kol[3]") show it through their picture, and a screen may
// put a computed value (a count, a total) into a control of its own.

#include "data/globals.h"

#include <QString>

namespace lurm {

class LayoutWindow;
struct ParameterRef;
class Picture;

// Shows every display or entry control of `window` bound to a value of `p`.
void showParameters(LayoutWindow& window, const Parameters& p);
// The text of a parameter value through `picture`.
QString shownText(const ParameterRef& ref, const Picture& picture);
// Puts `text` into control `number` (a display text or an entry), if there is one.
void showText(LayoutWindow& window, int number, const QString& text);

} // namespace lurm
