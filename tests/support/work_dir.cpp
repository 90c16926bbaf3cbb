#include "work_dir.h"

#include "data/store.h"

namespace lurm::test {

WorkDir::WorkDir() {
    for (Table t : allTables)
        if (Store::instance().isOpen(t))
            Store::instance().close(t);
    Store::instance().setDirectory(m_dir.path());
}

WorkDir::~WorkDir() {
    for (Table t : allTables)
        if (Store::instance().isOpen(t))
            Store::instance().close(t);
}

} // namespace lurm::test
