#pragma once
// Generated bakery data for benchmarks: any table at any size, written through the record
// store, so the files are exactly what the application writes. The small demo bakery for
// trying the application is in demo_bakery.h.
//
// The data has the shape of the real thing: a few hundred shops in a dozen regions, thirty
// products, and every day each shop orders about ten of them (one PRAIS line each, in
// the order the day's orders are typed in).

#include "data/store_error.h"
#include "data/tables.h"

#include <QString>
#include <cstdint>

namespace lurm::generate {

inline constexpr int shopCount = 300;
inline constexpr int productCount = 30;
inline constexpr int regionCount = 12;
inline constexpr int rawMaterialCount = 30;
inline constexpr int linesPerOrder = 10;
inline constexpr int linesPerDay = shopCount * linesPerOrder;
// Returns: a few lines of each shop's day.
inline constexpr int returnLinesPerShop = 2;
inline constexpr int returnLinesPerDay = shopCount * returnLinesPerShop;

// Names and dates the generated records use, so that a benchmark can position on them.
// Indexes past the natural counts give further distinct names.
QString shopName(int i);
QString productName(int i);
QString regionName(int i);
QString rawMaterialName(int i);
// Region of shop i.
QString regionOfShop(int i);
// Day number of generated day d (day 0 is the first day of the data).
std::int64_t dayNumber(int d);

// Appends `rows` generated records to table `t` in the store's directory, creating the
// file when it is missing. One transaction; a table that was closed is closed again.
// Returns no error or the store's error.
StoreError fillTable(Table t, std::int64_t rows, std::uint32_t seed = 1);

} // namespace lurm::generate
