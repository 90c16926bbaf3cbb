#pragma once
// Deliberate delays at a few places of the code, for checking that the benchmarks notice
// when the product gets slower: a build made with -DLURM_SLOWDOWN=ON waits at each point
// for the time the environment variable LURM_SLOWDOWN gives it, e.g.
//
//   LURM_SLOWDOWN="store_read=40us,order_save=40ms,report_drawing=100us,screen_drawing=3us"
//
// (units ns, us, ms; a point not named waits not at all). Without the option every call
// compiles to nothing, so that the application carries no cost for it.

#include <cstdint>

namespace lurm::slowdown {

enum class Point {
    StoreRead,     // a record (or a line totalled) the store reads
    OrderSave,     // an order saved with its lines, a record deleted with its lines (an
                   // order, a recipe), a slice of the removal of old orders
    ReportDrawing, // a band of a document drawn onto its page
    ScreenDrawing, // a text of the day sheet's cells shown
};

#ifdef LURM_SLOWDOWN
// Waits `times` times the delay of `point` (busy, so that short delays are exact).
void pause(Point point, std::int64_t times = 1);
#else
inline void pause(Point, std::int64_t = 1) {}
#endif

} // namespace lurm::slowdown
