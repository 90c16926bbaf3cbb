#include "data/open.h"

#include "data/store.h"
#include "data/warnings.h"

#include <array>
#include <coroutine>

namespace lurm {
namespace {

// How long the recovery of a locked file may wait for the lock, in seconds.
constexpr int lockRecoverySeconds = 10;

// Per table: its users, and while a guarded open of it is showing a warning, the counted
// opens of the same table that wait for that open to finish, so that the table is never
// opened twice and a waiting screen never uses it before it is open.
struct TableState {
    int users = 0;
    bool opening = false;
    std::vector<std::coroutine_handle<>> waiting;
};

TableState& state(Table t) {
    static std::array<TableState, tableCount> states;
    return states[static_cast<std::size_t>(t)];
}

// Suspends a counted open until the guarded open in progress on the same table ends.
struct WaitForOpening {
    TableState& s;
    bool await_ready() const noexcept { return !s.opening; }
    void await_suspend(std::coroutine_handle<> h) { s.waiting.push_back(h); }
    void await_resume() const noexcept {}
};

void resumeWaiting(TableState& s) {
    std::vector<std::coroutine_handle<>> waiting;
    waiting.swap(s.waiting);
    for (std::coroutine_handle<> h : waiting)
        h.resume();
}

bool opened(int code) {
    return code == Err::None || code == Err::AlreadyOpen;
}

QString fileNameOf(Table t) {
    return Store::instance().fileName(t);
}

// A missing file: created empty with its keys, then opened.
QCoro::Task<> createAndOpen(Table t) {
    Store& store = Store::instance();
    if (store.create(t) != Err::None) {
        co_await warn(Warning::FileCreationError, fileNameOf(t));
        co_return;
    }
    if (!opened(store.open(t)))
        co_await warn(Warning::CreatedFileOpenError, fileNameOf(t));
}

// Keys that must be rebuilt: rebuilt if the user agrees, then opened once more. Returns
// the code of that open.
QCoro::Task<int> rebuildAndOpen(Table t) {
    co_await offerKeyRebuild(t);
    co_return Store::instance().open(t);
}

QCoro::Task<> endWithDiskError(Table t) {
    co_await warn(Warning::FileAccessError, fileNameOf(t));
    co_await halt(QStringLiteral("Disk Error"));
}

} // namespace

QCoro::Task<bool> offerKeyRebuild(Table t) {
    co_await warn(Warning::InvalidKey, fileNameOf(t)); // No ends the application
    if (Store::instance().rebuildKeys(t) != Err::None) {
        co_await warn(Warning::KeyRebuildError, fileNameOf(t));
        co_return false;
    }
    co_return true;
}

QCoro::Task<> guardedOpen(Table t) {
    Store& store = Store::instance();
    int code = store.open(t);
    if (code == Err::Locked) {
        store.recover(t, lockRecoverySeconds);
        code = store.open(t);
    }
    if (opened(code))
        co_return;
    if (code == Err::FileNotFound) {
        co_await createAndOpen(t);
        co_return;
    }
    if (code == Err::LayoutMismatch) {
        co_await warn(Warning::InvalidFile, fileNameOf(t));
        co_return;
    }
    if (code == Err::KeysInvalid) {
        code = co_await rebuildAndOpen(t);
        if (opened(code))
            co_return;
    }
    co_await endWithDiskError(t);
}

QCoro::Task<> openCounted(Table t) {
    TableState& s = state(t);
    co_await WaitForOpening{s};
    if (s.users == 0) {
        s.opening = true;
        co_await guardedOpen(t);
        s.opening = false;
    }
    ++s.users;
    resumeWaiting(s);
}

void releaseCounted(Table t) {
    TableState& s = state(t);
    if (s.users == 0)
        return;
    if (--s.users == 0)
        Store::instance().close(t);
}

int useCount(Table t) {
    return state(t).users;
}

TableUse::TableUse(std::vector<Table> tables) : m_tables(std::move(tables)) {}

TableUse::~TableUse() {
    release();
}

QCoro::Task<> TableUse::open() {
    while (m_counted < m_tables.size()) {
        co_await openCounted(m_tables[m_counted]);
        ++m_counted;
    }
}

void TableUse::release() {
    for (std::size_t i = 0; i < m_counted; ++i)
        releaseCounted(m_tables[i]);
    m_counted = 0;
}

bool TableUse::isOpen() const {
    return !m_tables.empty() && m_counted == m_tables.size();
}

} // namespace lurm
