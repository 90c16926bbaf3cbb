/*
 * Adds artificial delays at named points of the program, in builds that define LURM_SLOWDOWN. The
 * first pause() reads the delays from the environment variable of that name, and later calls reuse
 * them.
 */
#include "data/slowdown.h"

#ifdef LURM_SLOWDOWN

#include <QByteArray>
#include <QList>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace lurm::slowdown {

namespace {

// pause() uses its Point as an index into this order, so the names must stay in step with the
// enumerators.
constexpr std::array names{"store_read", "order_save", "report_drawing", "screen_drawing"};
using Delays = std::array<std::chrono::nanoseconds, names.size()>;

std::chrono::nanoseconds parseDelay(const QByteArray& text) {
    struct Unit {
        const char* suffix;
        std::int64_t nanoseconds;
    };
    for (const Unit& unit : {Unit{"ns", 1}, Unit{"us", 1000}, Unit{"ms", 1000000}})
        if (text.endsWith(unit.suffix)) {
            bool ok = false;
            // Each suffix is two characters long, so chopping two leaves the number: "1.5ms" gives
            // 1500000 nanoseconds.
            const double value = text.chopped(2).toDouble(&ok);
            if (ok && value >= 0)
                return std::chrono::nanoseconds(std::int64_t(value * double(unit.nanoseconds)));
        }
    std::fprintf(stderr, "LURM_SLOWDOWN: not a delay: %s\n", text.constData());
    std::exit(2);
}

// The delays of LURM_SLOWDOWN, read once; a name that is not a point ends the program,
// so that a misspelt slowdown never passes for one that changes nothing.
Delays readDelays() {
    // Zeroed, so a point the variable leaves out gets no delay.
    Delays delays{};
    for (const QByteArray& item : qgetenv("LURM_SLOWDOWN").split(',')) {
        const QByteArray entry = item.trimmed();
        if (entry.isEmpty())
            continue;
        const qsizetype equals = entry.indexOf('=');
        std::size_t point = 0;
        while (point < names.size() && entry.left(equals) != names[point])
            ++point;
        if (equals < 0 || point == names.size()) {
            std::fprintf(stderr, "LURM_SLOWDOWN: no such point: %s\n", entry.constData());
            std::exit(2);
        }
        // If a point is named twice, the last entry wins.
        delays[point] = parseDelay(entry.mid(equals + 1));
    }
    return delays;
}

} // namespace

void pause(Point point, std::int64_t times) {
    static const Delays delays = readDelays();
    // Scales the delay by the count: 200us with times 5 waits 1ms in a single loop.
    const std::chrono::nanoseconds delay = delays[std::size_t(point)] * times;
    if (delay.count() <= 0)
        return;
    const auto until = std::chrono::steady_clock::now() + delay;
    // Spins instead of sleeping, because a sleep can overrun a delay of microseconds by far.
    while (std::chrono::steady_clock::now() < until) {
    }
}

} // namespace lurm::slowdown

#endif
