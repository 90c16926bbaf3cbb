#pragma once
// What the benchmarks share: the records a data set holds, medians of timed runs, the
// memory of the process, a goal line, and a warning presenter that turns any warning
// into a failed run rather than a box nobody answers.

#include "data/store.h"
#include "data/store_error.h"
#include "data/warnings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <tuple>
#include <vector>

namespace lurm::bench {

// The name the benchmark's messages start with.
inline const char*& programName() {
    static const char* name = "bench";
    return name;
}

// Ends the run after a failure of the store, with its error.
[[noreturn]] inline void fail(const char* what, const StoreError& error) {
    std::fprintf(stderr, "%s: %s: %s\n", programName(), what, qPrintable(describe(error)));
    std::exit(1);
}

// Ends the run after a failure that is not the store's (a wrong result, the plain SQLite
// side), with what went wrong.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "%s: %s\n", programName(), what);
    std::exit(1);
}

// Every warning is a failure of the benchmark, never a box.
class NoBoxes : public WarningPresenter {
public:
    QCoro::Task<int> show(WarningBox box) override {
        std::fprintf(stderr, "%s: warning %d: %s\n", programName(), box.number,
                     qPrintable(box.text));
        std::exit(1);
        co_return Button::Ok;
    }
    QCoro::Task<void> halt(QString text) override {
        std::fprintf(stderr, "%s: halt: %s\n", programName(), qPrintable(text));
        std::exit(1);
        co_return;
    }
};

// The records of table `t` of the store in use, opened and closed again for the count;
// -1 when it cannot be opened (missing, say) or counted: the data set is then generated
// anew.
inline std::int64_t recordsIn(Table t) {
    Store& store = Store::instance();
    if (store.open(t) != 0)
        return -1;
    std::int64_t n = 0;
    if (store.records(t, n) != 0)
        n = -1;
    std::ignore = store.close(t);
    return n;
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Memory of the process in MB as /proc/self/status gives it under `key`: "VmRSS:" for
// the resident memory now, "VmHWM:" for its peak so far.
inline double memoryMb(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

inline double timeMs(const std::function<void()>& f) {
    QElapsedTimer clock;
    clock.start();
    f();
    return double(clock.nsecsElapsed()) / 1e6;
}

inline void goal(const char* name, double measured, double target) {
    std::printf("GOAL %s %.2f <= %g\n", name, measured, target);
}

} // namespace lurm::bench
