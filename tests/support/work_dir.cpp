#include "work_dir.h"

#include "data/sqlite/sqlite_store.h"

#include <tuple>

namespace lurm::test {

namespace {
void closeAll() {
    for (Table t : allTables)
        if (Store::instance().isOpen(t))
            std::ignore = Store::instance().close(t);
}
} // namespace

WorkDir::WorkDir() {
    closeAll();
    useTablesIn(m_dir.path());
}

WorkDir::~WorkDir() {
    closeAll();
}

} // namespace lurm::test
