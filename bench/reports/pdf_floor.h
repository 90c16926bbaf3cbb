#pragma once
// The floor of the price list to PDF (pdf_floor.cpp).

#include <QString>

// Draws the price list of the products in the LURM table of `database` directly into
// `pdf`: the number of pages, or -1 when the table cannot be read.
int drawPriceListDirectly(const QString& database, const QString& pdf);
