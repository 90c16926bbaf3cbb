// lurm-generate: writes generated records into the table files of a directory.
//   lurm-generate [--dir DIR] [--seed N] TABLE ROWS   append ROWS records to TABLE
//   lurm-generate --demo DIR                          a small demo bakery in DIR

#include "data/sqlite/sqlite_store.h"
#include "demo_bakery.h"
#include "generate.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>

using namespace lurm;

namespace {

int usage() {
    QTextStream(stderr) << "usage: lurm-generate [--dir DIR] [--seed N] TABLE ROWS\n"
                           "       lurm-generate --demo DIR\n";
    return 2;
}

int failed(const StoreError& error) {
    QTextStream(stderr) << "lurm-generate: " << describe(error) << "\n";
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString dir = QDir::currentPath();
    std::uint32_t seed = 1;
    while (args.size() >= 2 && args[0].startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        const QString value = args.takeFirst();
        if (option == QLatin1String("--demo")) {
            QDir().mkpath(value);
            const StoreError e = generate::writeDemoBakery(value);
            return e.failed() ? failed(e) : 0;
        }
        if (option == QLatin1String("--dir"))
            dir = value;
        else if (option == QLatin1String("--seed"))
            seed = value.toUInt();
        else
            return usage();
    }
    if (args.size() != 2)
        return usage();
    const TableDef* def = findTable(args[0]);
    bool ok = false;
    const qint64 rows = args[1].toLongLong(&ok);
    if (!def || !ok || rows < 0)
        return usage();

    QDir().mkpath(dir);
    useTablesIn(dir);
    QElapsedTimer clock;
    clock.start();
    if (const StoreError e = generate::fillTable(def->table, rows, seed); e.failed())
        return failed(e);
    QTextStream(stdout) << def->label << ": " << rows << " records in " << clock.elapsed()
                        << " ms\n";
    return 0;
}
