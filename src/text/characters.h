#pragma once
// The characters a stored text may hold: the tables keep their texts in the Windows-1251
// code page, without trailing blanks.

#include <QString>

namespace lurm {

// True when every character of `text` exists in the Windows-1251 code page.
bool fitsWindows1251(const QString& text);
// Text without trailing blanks.
QString trimmedRight(const QString& text);

} // namespace lurm
