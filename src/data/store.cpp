// The store the process uses, and views over its cursors.

#include "data/store.h"

#include "data/sqlite/sqlite_store.h"

namespace lurm {

namespace {
Store* installed = nullptr;
} // namespace

Store& Store::instance() {
    return installed ? *installed : SqliteStore::instance();
}

void Store::install(Store* backEnd) {
    installed = backEnd;
}

namespace {
int knownKey(Table t, int key) {
    return key < 0 || key >= int(tableDef(t).keys.size()) ? -1 : key;
}
} // namespace

View::View(Table t, int key, Filter filter)
    : m_table(t), m_key(knownKey(t, key)),
      m_cursor(Store::instance().cursor(t, m_key, std::move(filter))) {}

View::~View() = default;

} // namespace lurm
