// List format strings: what parses writes back as a string that parses to the same
// columns.

#include "fuzz_support.h"
#include "text/list_format.h"

using namespace lurm;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString input = fuzz::text(data, size);
    const ListFormat f = parseListFormat(input);
    fuzz::check(f.ok() != f.columns.empty(), "columns and error disagree", input);
    if (!f.ok())
        return 0;
    const QString written = toFormatString(f.columns);
    const ListFormat again = parseListFormat(written);
    fuzz::check(again.ok(), "written format does not parse", input);
    fuzz::check(toFormatString(again.columns) == written, "written format changes", input);
    return 0;
}
