#include "data/globals.h"

#include "data/record.h"

#include <QRegularExpression>

namespace lurm {

Parameters& lastChoices() {
    static Parameters last;
    return last;
}

ParameterRef parameterRef(Parameters& g, QStringView name, bool indexed, int element) {
    auto text = [](QString* v, int width) { return ParameterRef{.text = v, .width = width}; };
    auto decimal = [](Decimal* v, int digits, int decimals) {
        return ParameterRef{.decimal = v, .width = digits, .decimals = decimals};
    };
    auto day = [](std::int64_t* v) { return ParameterRef{.day = v}; };
    if (!indexed) {
        if (name == u"data")
            return day(&g.data);
        if (name == u"dn")
            return day(&g.dn);
        if (name == u"dk")
            return day(&g.dk);
        if (name == u"mag")
            return text(&g.mag, 20);
        if (name == u"reg")
            return text(&g.reg, 20);
        if (name == u"parol")
            return text(&g.parol, 7);
        if (name == u"nomer")
            return text(&g.nomer, 7);
        if (name == u"nomnak")
            return text(&g.nomnak, 7);
        if (name == u"datnak")
            return day(&g.datnak);
        return {};
    }
    if (element < 1 || element > placeCount)
        return {};
    if (name == u"izd")
        return text(&g.izd[element], 25);
    if (name == u"syr")
        return text(&g.syr[element], 20);
    if (name == u"edi")
        return text(&g.edi[element], 3);
    if (name == u"cen")
        return decimal(&g.cen[element], 3, 2);
    if (name == u"ves")
        return decimal(&g.ves[element], 3, 2);
    if (name == u"kol")
        return decimal(&g.kol[element], 7, 0);
    return {};
}

ParameterRef parameterRef(Parameters& p, const QString& bind) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*([a-z]+)\\s*(?:\\[\\s*(\\d+)\\s*\\])?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(bind);
    if (!m.hasMatch())
        return {};
    const bool indexed = m.capturedLength(2) > 0;
    return parameterRef(p, m.capturedView(1), indexed, indexed ? m.captured(2).toInt() : 1);
}

void resetLastChoices() {
    lastChoices() = Parameters{};
}

} // namespace lurm
