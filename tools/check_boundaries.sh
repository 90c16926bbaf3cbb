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
#     the list and form engines) nor the windows' layouts and lists;
#   - no folder includes a header of a layer above its own (see layer_of);
#   - windows are named by their layouts (layout::shopsList): the module ids ("LURM012")
#     stay in the window layouts (src/layouts) and the documents' own (src/reports); a
#     test that checks an id itself says "module id on purpose" on that line.
# It checks the src folder beside it, or the folder given as its argument (the self-test
# gives it a small tree with faults of each kind).
set -u
src=${1:-$(dirname "${BASH_SOURCE[0]}")/../src}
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
# (Only the folders that exist: grep would give up on a missing one and hide its hits. A
# folder renamed away from this list has no layer either, which the layer check reports.)
core=''
for folder in text data users orders lists layouts reports command_line web; do
    [ -d "$folder" ] && core+=" $folder"
done
widgets='#include *<(QtWidgets/|QtPrintSupport/|QWidget|QApplication|QPrinter|QPrintDialog|QDialog|QMainWindow|QMessageBox|QFileDialog)'
# shellcheck disable=SC2086
if hits=$(grep -rnE "$widgets" --include='*.cpp' --include='*.h' $core); then
    echo "Widgets or printer dialogs used in the core:"
    echo "$hits"
    status=1
fi
if [ -d reports ] && hits=$(grep -rnE '#include *"(screens|shell|preview|engine|layouts|lists)/' \
    --include='*.cpp' --include='*.h' reports); then
    echo "The documents include the windows above them:"
    echo "$hits"
    status=1
fi
ids='lurm\$?(0[0-9]{2}|_sf)\>'
others=$(for d in ../tests ../bench ../fuzz; do [ -d "$d" ] && echo "$d"; done)
# shellcheck disable=SC2086 # the folders are plain names
if hits=$(grep -rniE "$ids" --include='*.cpp' --include='*.h' . $others |
    grep -v '^\./layouts/\|^\./reports/' | grep -v 'module id on purpose'); then
    echo "Module ids written outside the layouts (name the window by its layout):"
    echo "$hits"
    status=1
fi

# The layers, from the bottom up. A folder may include its own layer and those below it:
# the values' texts; the store with the users and their rights (which the store asks
# before every write); the orders; the rest of the core (the documents, the lists
# without their windows, the window layouts, the command line) and the command-line
# programs on it; the shell and the engines of the windows; the screens and the preview;
# the application.
layer_of() {
    case $1 in
    text) echo 0 ;;
    data | users) echo 1 ;;
    orders) echo 2 ;;
    reports | lists | layouts | command_line | migrate | print | backup | admin | web) echo 3 ;;
    shell | engine) echo 4 ;;
    screens | preview) echo 5 ;;
    app) echo 6 ;;
    *) echo unknown ;;
    esac
}
upward=''
while IFS= read -r hit; do
    file=${hit#./}
    from=${file%%/*}
    included=${hit#*#include*\"}
    to=${included%%/*}
    from_layer=$(layer_of "$from")
    to_layer=$(layer_of "$to")
    if [ "$from_layer" = unknown ] || [ "$to_layer" = unknown ]; then
        upward+="$hit (a folder without a layer: add it to layer_of)"$'\n'
    elif [ "$to_layer" -gt "$from_layer" ]; then
        upward+="$hit"$'\n'
    fi
done < <(grep -rnE '^#include *"[a-z_]+/' --include='*.cpp' --include='*.h' .)
if [ -n "$upward" ]; then
    echo "Includes from a lower layer of a higher one:"
    printf '%s' "$upward"
    status=1
fi
exit $status
