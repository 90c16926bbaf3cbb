#include "data/open.h"

#include "data/broken_rules.h"
#include "data/store.h"
#include "data/warnings.h"

#include <array>
#include <coroutine>
#include <tuple>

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
    return Store::instance().displayName(t);
}

// The warning `w` about the file of `t`. Its name is a named argument, never a temporary
// inside the caller's co_await (shell/coro.h).
QCoro::Task<int> warnOfFile(Warning w, StoreError e, Table t) {
    const QString name = fileNameOf(t);
    QCoro::Task<int> shown = warn(w, e, name);
    co_return co_await shown;
}

// A missing file: created empty with its keys, then opened.
QCoro::Task<> createAndOpen(Table t) {
    Store& store = Store::instance();
    if (StoreError e = store.create(t); e.failed()) {
        co_await warnOfFile(Warning::FileCreationError, e, t);
        co_return;
    }
    if (StoreError e = store.open(t); !opened(e))
        co_await warnOfFile(Warning::CreatedFileOpenError, e, t);
}

// Keys that must be rebuilt: rebuilt if the user agrees, then opened once more. Returns
// the error of that open.
QCoro::Task<StoreError> rebuildAndOpen(Table t, StoreError invalid) {
    co_await offerKeyRebuild(t, invalid);
    co_return Store::instance().open(t);
}

QCoro::Task<> endWithDiskError(Table t, StoreError error) {
    co_await warnOfFile(Warning::FileAccessError, error, t);
    const QString finalText = QStringLiteral("Disk Error");
    QCoro::Task<void> ended = halt(finalText);
    co_await ended;
}

// A table that opened without a unique key its records break: the clerk is told what
// stands more than once and how to mend it. Once per opening of the table.
QCoro::Task<> tellBrokenRules(Table t) {
    const std::vector<BrokenRule> broken = Store::instance().brokenRules(t);
    if (broken.empty())
        co_return;
    const BrokenRulesNotice notice = brokenRulesNotice(t, broken);
    QCoro::Task<void> told = tell(notice.caption, notice.text);
    co_await told;
}

// The guarded open's recovery; the table is open afterwards unless the application ends.
QCoro::Task<> openRecovering(Table t) {
    Store& store = Store::instance();
    StoreError e = store.open(t);
    if (e.code == Err::Locked) {
        // Whatever the wait found, the second open tells.
        std::ignore = store.recover(t, lockRecoverySeconds);
        e = store.open(t);
    }
    if (opened(e))
        co_return;
    if (e.code == Err::FileNotFound) {
        co_await createAndOpen(t);
        co_return;
    }
    if (e.code == Err::LayoutMismatch) {
        co_await warnOfFile(Warning::InvalidFile, e, t);
        co_return;
    }
    if (e.code == Err::KeysInvalid) {
        e = co_await rebuildAndOpen(t, e);
        if (opened(e))
            co_return;
    }
    co_await endWithDiskError(t, e);
}

} // namespace

QCoro::Task<bool> offerKeyRebuild(Table t, StoreError invalid) {
    co_await warnOfFile(Warning::InvalidKey, invalid, t); // No ends the application
    // Records that break a unique key leave only that key out (40): the table is usable,
    // and its open tells the clerk what stands twice.
    if (StoreError e = Store::instance().rebuildKeys(t);
        e.failed() && e.code != Err::DuplicateKey) {
        co_await warnOfFile(Warning::KeyRebuildError, e, t);
        co_return false;
    }
    co_return true;
}

QCoro::Task<> guardedOpen(Table t) {
    co_await openRecovering(t);
    co_await tellBrokenRules(t);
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
    // Closing a table that is open and outside a transaction does not fail.
    if (--s.users == 0)
        std::ignore = Store::instance().close(t);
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
