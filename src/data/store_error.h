#pragma once
// Error codes and texts that every record store operation reports.

#include <QString>
#include <utility>

namespace lurm {

namespace Err {
inline constexpr int None = 0;
inline constexpr int FileNotFound = 2;    // the table file does not exist
inline constexpr int AccessDenied = 5;    // the file may not be opened for writing
inline constexpr int Locked = 32;         // the file is locked by another process
inline constexpr int NoRecord = 33;       // no further record is available
inline constexpr int RecordNotFound = 35; // no record at that key value or position
inline constexpr int InvalidFilter = 37;  // a filter expression could not be parsed
inline constexpr int DuplicateKey = 40;   // a unique key would hold one value twice
inline constexpr int KeysInvalid = 46;    // the key (index) data must be rebuilt
inline constexpr int LayoutMismatch = 47; // the stored layout differs from the table
inline constexpr int AlreadyOpen = 52;    // the file is already open
inline constexpr int TooManyOpen = 53;    // more files open than the store allows
inline constexpr int RecordChanged = 89;  // another station wrote the watched record
inline constexpr int FileSystem = 90;     // a file-system error below the store
inline constexpr int NotOpen = 91;        // the table is not open
inline constexpr int Transaction = 56;    // a transaction could not begin or end
inline constexpr int ValueTooLarge = 57;  // a value does not fit its field
inline constexpr int Internal = 58;       // the store failed in another way (its text says how)
inline constexpr int NoRight = 64;        // the station's user may not make this write
inline constexpr int DayClosed = 80;      // the orders of a closed day, refused to this user
} // namespace Err

// What a store operation reports: its code (0 = none) with the back end's text. Given out
// by value; it converts to its code, so that `if (int code = store.open(t))` and
// `== Err::NoRecord` read as before, and a caller that shows the error keeps the value.
struct [[nodiscard]] StoreError {
    int code = 0;
    QString text;   // the store's own text
    int fsCode = 0; // for code 90: the file-system (errno) code
    QString fsText; // for code 90: the file-system text

    bool failed() const { return code != 0; }
    operator int() const { return code; }
};

// An error with the store's text (any code but 90, which carries the file system's too).
inline StoreError storeError(int code, QString text) {
    return {code, std::move(text), 0, {}};
}

// "text (code)" as messages show an error: the text without trailing blanks, a blank,
// the code in brackets; for code 90 the file-system text and code instead.
QString describe(const StoreError& e);

} // namespace lurm
