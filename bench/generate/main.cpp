// lurm-generate: writes generated records into the table files of a directory.
//   lurm-generate [--dir DIR] [--seed N] TABLE ROWS   append ROWS records to TABLE
//   lurm-generate --demo DIR                          a small demo bakery in DIR

#include "data/store.h"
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

int failed() {
    QTextStream(stderr) << "lurm-generate: " << describe(currentError()) << "\n";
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
            return generate::writeDemoBakery(value) ? failed() : 0;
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
    Store::instance().setDirectory(dir);
    QElapsedTimer clock;
    clock.start();
    if (generate::fillTable(def->table, rows, seed))
        return failed();
    QTextStream(stdout) << def->label << ": " << rows << " records in " << clock.elapsed()
                        << " ms\n";
    return 0;
}
