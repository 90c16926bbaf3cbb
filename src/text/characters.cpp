#include "text/characters.h"

#include <QStringDecoder>
#include <algorithm>
#include <bitset>

namespace lurm {

namespace {

// The characters of Windows-1251, taken once from the code page's own decoder, so that
// checking a value costs a table look-up per character.
const std::bitset<0x10000>& codePageCharacters() {
    static const std::bitset<0x10000> characters = [] {
        std::bitset<0x10000> set;
        QStringDecoder decoder("windows-1251", QStringConverter::Flag::Stateless);
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString c = decoder.decode(QByteArrayView(&byte, 1));
            if (c.size() == 1 && c[0] != QChar::ReplacementCharacter)
                set.set(c[0].unicode());
        }
        return set;
    }();
    return characters;
}

} // namespace

bool fitsWindows1251(const QString& text) {
    const std::bitset<0x10000>& characters = codePageCharacters();
    return std::all_of(text.begin(), text.end(),
                       [&](QChar c) { return characters.test(c.unicode()); });
}

QString trimmedRight(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n);
}

} // namespace lurm
