/*
 * Takes returns off deliveries, per place and over all places: 10 delivered and 3 returned leave
 * 7, and returns above deliveries leave a negative.
 */
#include "reports/net_of_returns.h"

namespace lurm::reports {

Decimal netQuantity(const ReportInput& input, int k) {
    return input.kol[k] - input.returned[k];
}

Decimal totalReturned(const ReportInput& input) {
    Decimal sum;
    for (int k = 1; k <= placeCount; ++k)
        sum += input.returned[k];
    return sum;
}

Decimal totalNet(const ReportInput& input) {
    return totalOfPlaces(input) - totalReturned(input);
}

} // namespace lurm::reports
