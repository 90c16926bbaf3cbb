#include "back_ends.h"

#include "work_dir.h"

#include <optional>

namespace lurm::test {

namespace {

// The SQLite files of a temporary directory.
class SqliteBackEnd final : public BackEnd {
public:
    std::string name() const override { return "Sqlite"; }
    void start() override { m_dir.emplace(); }
    void stop() override { m_dir.reset(); }

private:
    std::optional<WorkDir> m_dir;
};

} // namespace

std::vector<BackEnd*> backEnds() {
    static SqliteBackEnd sqlite;
    return {&sqlite};
}

} // namespace lurm::test
