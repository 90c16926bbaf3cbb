#pragma once
// A store that refuses one write: installed over the back end in use (SQLite files or the
// test server alike), it passes every call on and fails the n-th add, put, remove,
// removal by filter, begin or commit on one table with the error the back end gives for
// a write it refuses. What "a failed write leaves nothing half-done" means can so be shown
// on every back end; failures of the file system below SQLite stay with fault_vfs.h.

#include "data/store.h"

#include <memory>
#include <ostream>

namespace lurm::test {

enum class StoreCall { Begin, Add, Put, Remove, RemoveSome, Commit };

// The error of a refused write, as a back end reports a change that a rule of the table
// itself will not take: 58 with a text that says "refused".
StoreError refusedWrite();

struct Fault {
    StoreCall call;
    Table table;
    // Which call fails: the n-th of this kind on this table since the fault was installed
    // (a begin or commit counts when its transaction covers the table). Those before and
    // after it go through.
    int nth = 1;
    StoreError error = refusedWrite();
};

// "call 2 of add on PRAIS", for the traces of a table of cases.
std::ostream& operator<<(std::ostream& out, const Fault& fault);

// Until it goes away, the store of the process fails as `fault` says. Install it after
// the case's WorkDir (or back end), so that it goes first. A failed begin or write is not
// passed on; a failed commit rolls the transaction back first, as a commit that fails
// does. A fault that never fired fails the test: the case did not show what it meant to.
class StoreFault {
public:
    explicit StoreFault(Fault fault);
    ~StoreFault();
    StoreFault(const StoreFault&) = delete;
    StoreFault& operator=(const StoreFault&) = delete;

    bool fired() const;

    class FailingStore;

private:
    Store& m_inner;
    std::unique_ptr<FailingStore> m_store;
};

} // namespace lurm::test
