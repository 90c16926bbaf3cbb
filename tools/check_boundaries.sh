#!/usr/bin/env bash
# The boundaries the code keeps, checked on every test run:
#   - the tables' shared record buffers stay inside the store (src/data): every window,
#     form, list and document works on records it owns;
#   - no SQL and no SQLite outside the SQLite back end (src/data/sqlite): everything
#     else talks to the store interface, whichever back end holds the tables;
#   - no libpq outside the PostgreSQL back end (src/data/postgres);
#   - no widgets and no printer dialogs in the core (the store, the orders, the documents,
#     the texts and the command line), which lurm-print and the servers link without
#     QtWidgets;
#   - the documents include nothing of the windows above them (screens, shell, preview,
#     the list engine);
#   - windows are named by their layouts (layout::shopsList): the module ids ("LURM012")
#     stay in the window layouts (src/layouts) and the documents' own (src/reports); a
#     test that checks an id itself says "module id on purpose" on that line.
set -u
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../src" && pwd)
cd "$src" || exit 2
status=0
if hits=$(grep -rn 'buffer(' --include='*.cpp' --include='*.h' . | grep -v '^\./data/'); then
    echo "Shared record buffers used outside src/data:"
    echo "$hits"
    status=1
fi
# (What chooses the back end may name it: data/sqlite/sqlite_store.h is its public face.)
if hits=$(grep -rln 'sqlite3\|data/sqlite/internal\.h\|data/sqlite/diagnostics\.h' \
    --include='*.cpp' --include='*.h' . | grep -v '^\./data/sqlite/'); then
    echo "SQLite used outside its back end (src/data/sqlite):"
    echo "$hits"
    status=1
fi
if hits=$(grep -rlnE 'libpq-fe\.h|\<PQ[a-zA-Z]+\(' --include='*.cpp' --include='*.h' . |
    grep -v '^\./data/postgres/'); then
    echo "libpq used outside its back end (src/data/postgres):"
    echo "$hits"
    status=1
fi
core='data orders reports engine/text app/command_line.h app/command_line.cpp'
widgets='#include *<(QtWidgets/|QtPrintSupport/|QWidget|QApplication|QPrinter|QPrintDialog|QDialog|QMainWindow|QMessageBox|QFileDialog)'
# shellcheck disable=SC2086
if hits=$(grep -rnE "$widgets" --include='*.cpp' --include='*.h' $core); then
    echo "Widgets or printer dialogs used in the core:"
    echo "$hits"
    status=1
fi
if hits=$(grep -rnE '#include *"(screens|shell|preview|layouts|engine/[a-z_]+\.h)' \
    --include='*.cpp' --include='*.h' reports); then
    echo "The documents include the windows above them:"
    echo "$hits"
    status=1
fi
ids='lurm\$?(0[0-9]{2}|_sf)\>'
if hits=$(grep -rniE "$ids" --include='*.cpp' --include='*.h' . ../tests ../bench ../fuzz |
    grep -v '^\./layouts/\|^\./reports/' | grep -v 'module id on purpose'); then
    echo "Module ids written outside the layouts (name the window by its layout):"
    echo "$hits"
    status=1
fi
exit $status
