#include "data/store_error.h"

#include "data/record.h"

namespace lurm {

StoreError& currentError() {
    static StoreError e;
    return e;
}

int report(int code, const QString& text, int fsCode, const QString& fsText) {
    currentError() = StoreError{code, text, fsCode, fsText};
    return code;
}

int reportOk() {
    return report(Err::None);
}

StoreError& savedError() {
    static StoreError e;
    return e;
}

void saveCurrentError() {
    savedError() = currentError();
}

QString describe(const StoreError& e) {
    if (e.code == Err::FileSystem)
        return trimmedRight(e.fsText) + QLatin1String(" (") + QString::number(e.fsCode) +
               QLatin1Char(')');
    return trimmedRight(e.text) + QLatin1String(" (") + QString::number(e.code) + QLatin1Char(')');
}

} // namespace lurm
