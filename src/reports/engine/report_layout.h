#pragma once
// The description of a printed document: its page, its bands (page header, page form,
// page footer, group headers and footers, detail) and what each band shows. Every
// position is in millimetres, from the left edge of the layout and the top of the band.
//
// A document builds one ReportLayout and hands it to a Report, which renders the pages.
// Variable texts, sums and break values read the ReportRow their band is printed with:
// a detail shows the row being printed, a group footer the last row of its group, a
// group header the first row of its group, and a page header or footer the row that
// begins or ends its page.

#include "reports/engine/report_row.h"
#include "text/decimal.h"

#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace lurm::reports {

// A value shown through a picture: text, a number, or a date as a day number.
struct DayNumber {
    std::int64_t value = 0;
};
using Value = std::variant<QString, Decimal, DayNumber>;

// What a variable text shows, read from the row its band is printed with.
using RowReader = std::function<Value(const ReportRow&)>;

// Field `field` (element `element` of an array) of the scanned record, of the record of
// table `t` joined to it, or computed value `index`: texts as text, dates as dates,
// every other number as a number.
RowReader recordField(int field, int element = 1);
RowReader joinedField(Table t, int field, int element = 1);
RowReader computedValue(int index);
// The value of a field of `record` as a variable text shows it.
Value fieldValue(const Record& record, int field, int element = 1);

enum class Align { Left, Center, Right };

// What a total counts. A running sum adds its addend at every detail; a count counts
// the details; a page number is the number of the page being printed.
enum class TotalKind { Sum, Count, PageNumber };

struct TotalDef {
    TotalKind kind = TotalKind::Count;
    std::function<Decimal(const ReportRow&)> addend; // Sum only: read at every detail
    int resetGroup = -1; // the group whose closing restarts it; -1 = never

    static TotalDef count(int resetGroup = -1) { return {TotalKind::Count, {}, resetGroup}; }
    static TotalDef sum(std::function<Decimal(const ReportRow&)> addend, int resetGroup = -1) {
        return {TotalKind::Sum, std::move(addend), resetGroup};
    }
    static TotalDef pageNumber() { return {TotalKind::PageNumber, {}, -1}; }
};

struct TextItem {
    double x = 0, y = 0;
    // The box of the text. For centred and right-justified text the width is the span
    // the text is aligned in; 0 means the width of the picture's characters. A turned
    // text runs upwards from the bottom of a box `width` across and `height` high.
    double width = 0, height = 0;
    QString text;    // a constant text, shown as it is written
    RowReader value; // a variable text, shown through `picture`
    int total = -1;  // a total of the layout, shown through `picture`
    QString picture;
    // A total shown right after the value, without a gap, through its own picture: a
    // document number followed by the page number ("0042" and page 3 show "00423").
    int suffixTotal = -1;
    QString suffixPicture;
    Align align = Align::Left;
    double points = 0; // font size; 0 = the layout's default
    bool bold = false;
    bool turned = false; // turned by 90 degrees, reading upwards
    // A text wider than its box (`width` across) is printed in a font just small enough
    // to stay inside it, so that a large figure never reaches over its cell's borders.
    bool fitted = false;

    TextItem&& size(double pt) && {
        points = pt;
        return std::move(*this);
    }
    TextItem&& strong() && {
        bold = true;
        return std::move(*this);
    }
    TextItem&& font(double pt, bool isBold) && {
        points = pt;
        bold = isBold;
        return std::move(*this);
    }
    TextItem&& wide(double mm) && {
        width = mm;
        return std::move(*this);
    }
    TextItem&& high(double mm) && {
        height = mm;
        return std::move(*this);
    }
    TextItem&& centred() && {
        align = Align::Center;
        return std::move(*this);
    }
    TextItem&& right() && {
        align = Align::Right;
        return std::move(*this);
    }
    TextItem&& left() && {
        align = Align::Left;
        return std::move(*this);
    }
    TextItem&& upwards() && {
        turned = true;
        return std::move(*this);
    }
    TextItem&& fitting() && {
        fitted = true;
        return std::move(*this);
    }
    TextItem&& followedBy(int totalNumber, QString totalPicture) && {
        suffixTotal = totalNumber;
        suffixPicture = std::move(totalPicture);
        return std::move(*this);
    }
};

// A constant text at (x, y).
TextItem label(double x, double y, QString text);
// A field or variable at (x, y) shown through `picture`.
TextItem field(double x, double y, RowReader value, QString picture);
// Total number `total` of the layout at (x, y) shown through `picture`.
TextItem totalField(double x, double y, int total, QString picture);

struct LineItem {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double thickness = 0.2; // mm
};

inline LineItem hline(double x1, double x2, double y) {
    return {x1, y, x2, y};
}
inline LineItem vline(double x, double y1, double y2) {
    return {x, y1, x, y2};
}
inline LineItem line(double x1, double y1, double x2, double y2) {
    return {x1, y1, x2, y2};
}

struct Band {
    double top = 0; // page header, page footer, page form: from the top of the page
    double height = 0;
    std::vector<TextItem> texts;
    std::vector<LineItem> lines;
    // Vertical lines at these x positions over the band's whole height: the column
    // borders of a table, drawn band by band so that the grid grows with its rows.
    std::vector<double> columnLines;
    // The band is drawn once more at each of these distances to the right of its place
    // (a second, identical copy of a document beside the first on a landscape sheet).
    std::vector<double> copyOffsets;

    bool isEmpty() const { return texts.empty() && lines.empty() && columnLines.empty(); }
    // Adds the four sides of the rectangle from (x1, y1) to (x2, y2).
    void addBox(double x1, double y1, double x2, double y2) {
        lines.insert(lines.end(),
                     {hline(x1, x2, y1), hline(x1, x2, y2), vline(x1, y1, y2), vline(x2, y1, y2)});
    }
};

// A group of details that share a break value: its header comes before the first of
// them, its footer after the last. A change of the break value closes the group (and
// every group inside it) and opens it anew. Break values compare the way the keys order
// texts: without regard to letter case and trailing blanks, so that the records a key
// brings together stay in one group. A footer with `newPageAfterFooter` ends its page:
// whatever follows begins on a new one.
//
// A footer that does not fit under the details of its page takes the last
// `detailsKeptWithFooter` of them with it to the next page (with the group's header,
// should that be left alone), so that totals never stand alone on a page of their own.
struct Group {
    std::function<QString(const ReportRow&)> breakValue;
    Band header;
    Band footer;
    bool newPageAfterFooter = false;
    int detailsKeptWithFooter = 1;
};

struct PageSetup {
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double left = 10; // mm from the paper's left edge to x = 0 of the layout
    // The area details and group bands are printed in: from `bodyTop` (default: under
    // the page header) to `bodyBottom` (default: the page footer's top, else
    // `bottomMargin` above the paper's bottom edge). The body never reaches lower than
    // `bottomMargin` above the paper's edge, wherever the footer or `bodyBottom` lies, so
    // that no band is printed off the sheet.
    std::optional<double> bodyTop;
    std::optional<double> bodyBottom;
    double bottomMargin = 10;
};

struct ReportLayout {
    QString module; // e.g. "LURM007"
    QString name;   // e.g. "P1$REPORT"
    // The document's name as the clerk knows it ("Прайс-лист", "Накладная № 12 от
    // 01.02.26"): the title of its print job and the name its PDF is proposed under.
    QString title;
    PageSetup page;
    QString fontFamily = QStringLiteral("Arial Cyr");
    double fontPoints = 10;

    std::optional<Band> pageHeader;
    std::optional<Band> pageFooter;
    std::optional<Band> pageForm;
    std::vector<Group> groups; // outermost first
    Band detail;
    std::vector<TotalDef> totals;

    // Adds a total and returns its number for totalField().
    int addTotal(TotalDef total);
};

} // namespace lurm::reports
