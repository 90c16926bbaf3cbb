#include "engine/bound_values.h"

#include "shell/window_builder.h"
#include "text/picture.h"

#include <QLabel>
#include <QLineEdit>

namespace lurm {

QString shownText(const ParameterRef& ref, const Picture& picture) {
    if (ref.text)
        return format(picture, *ref.text);
    if (ref.day)
        return format(picture, *ref.day);
    if (ref.decimal)
        return format(picture, *ref.decimal);
    return {};
}

void showText(LayoutWindow& window, int number, const QString& text) {
    if (auto* label = window.control<QLabel>(number))
        label->setText(text);
    else if (auto* edit = window.control<QLineEdit>(number))
        edit->setText(text);
}

void showParameters(LayoutWindow& window, const Parameters& p) {
    // Only read here; the reference type serves editing windows too.
    Parameters& values = const_cast<Parameters&>(p);
    for (const layout::Control& c : window.description().controls) {
        if (c.bind.isEmpty() || c.bind.contains(QLatin1Char(':')))
            continue;
        const ParameterRef ref = parameterRef(values, c.bind);
        const std::optional<Picture> picture = Picture::parse(c.picture);
        if (ref.isSet() && picture)
            showText(window, c.number, shownText(ref, *picture));
    }
}

} // namespace lurm
