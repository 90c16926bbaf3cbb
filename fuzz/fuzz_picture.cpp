// Pictures: the first line is a picture, the rest typed text. A picture that parses
// shows any value in exactly its width, and what it reads it shows and reads back
// unchanged.

#include "fuzz_support.h"
#include "text/picture.h"

using namespace lurm;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString input = fuzz::text(data, size);
    const qsizetype newline = input.indexOf(QLatin1Char('\n'));
    const QString source = newline < 0 ? input : input.left(newline);
    const QString typed = newline < 0 ? QString() : input.mid(newline + 1);
    const std::optional<Picture> p = Picture::parse(source);
    if (!p)
        return 0;
    const PictureInput in = read(*p, typed);
    // Text shows as itself, whatever its width; numbers and dates fill the picture.
    const auto shownWidthHolds = [&](const QString& shown) {
        return p->kind == Picture::Kind::Text ? shown.size() <= p->width : shown.size() == p->width;
    };
    fuzz::check(shownWidthHolds(format(*p, typed)), "shown text has another width", input);
    fuzz::check(shownWidthHolds(format(*p, Decimal(4294967296) * Decimal(4294967296))),
                "overflow has another width", input);
    if (!in.ok())
        return 0;
    QString shown;
    if (p->kind == Picture::Kind::Text)
        shown = format(*p, in.text());
    else if (p->kind == Picture::Kind::Number)
        shown = format(*p, in.number());
    else
        shown = format(*p, in.day());
    fuzz::check(shownWidthHolds(shown), "shown value has another width", input);
    if (shown.contains(QLatin1Char('#')) || (p->blankZero && shown.trimmed().isEmpty()))
        return 0;
    const PictureInput again = read(*p, shown);
    fuzz::check(again.ok(), "shown value is refused", input);
    fuzz::check(again.value == in.value, "shown value reads back otherwise", input);
    return 0;
}
