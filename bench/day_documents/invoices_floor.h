#pragma once
// The floor of the day's invoices to PDF (invoices_floor.cpp): the same pages drawn once,
// directly with QPainter into QPdfWriter, from the order lines, products and shops read
// through the plain SQLite C API.

#include <QString>
#include <QStringList>
#include <cstdint>

struct InvoicesFloorInput {
    QString linesFile;    // the SQLite file of the order lines (PRAIS)
    QString productsFile; // the SQLite file of the products (LURM)
    QString shopsFile;    // the SQLite file of the shops (MAGAZIN)
    QString pdf;          // the file to write
    std::int64_t day = 0; // the day number of the invoices' lines
    QString number;       // the document number as the invoice prints it
    QString date;         // the day as the invoice prints it (" 5.03.2026", trimmed)
    QStringList supplier; // the supplier's lines of the heading, from the top
};

// Draws the invoices of every shop of the day into `input.pdf`: the number of pages, or
// -1 when a table cannot be read.
int drawDayInvoicesDirectly(const InvoicesFloorInput& input);
