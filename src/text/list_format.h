#pragma once
// List format strings: the columns of a list control in one text, for example
// "80L(2)|M~Район~C(0)@s20@" (an 80-unit left-aligned column indented by 2, with a
// right border, resizable, headed "Район" centred with indent 0, showing 20-character
// text). Each column is written as:
//
//   width  alignment [ "(" indent ")" ]  modifiers  [ "~" heading "~" [ alignment
//   [ "(" indent ")" ] ] ]  "@" picture "@"
//
// with the alignments L (left), C (centred), R (right) and D (decimal point), and the
// modifiers "|" (border on the right) and "M" (the user may resize the column).
// Widths and indents are dialog units. A heading without its own alignment takes the
// column's, with indent 0.

#include "text/picture.h"

#include <QString>
#include <optional>
#include <vector>

namespace lurm {

enum class ColumnAlign { Left, Centre, Right, Decimal };

struct ListColumn {
    int width = 0;
    ColumnAlign align = ColumnAlign::Left;
    int indent = 0;
    bool rightBorder = false;
    bool resizable = false;
    QString heading;
    ColumnAlign headingAlign = ColumnAlign::Left;
    int headingIndent = 0;
    Picture picture;
};

struct ListFormat {
    std::vector<ListColumn> columns;
    QString error; // empty when the text was understood

    bool ok() const { return error.isEmpty(); }
};

// Parses a format string; on a malformed one, `error` says where and why and
// `columns` is empty.
ListFormat parseListFormat(QStringView text);

// Writes columns back as a format string that parses to the same columns.
QString toFormatString(const std::vector<ListColumn>& columns);

} // namespace lurm
