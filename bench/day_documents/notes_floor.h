#pragma once
// The floor of the day's delivery notes to PDF (notes_floor.cpp): the same pages drawn
// once, directly with QPainter into QPdfWriter, from the order lines and products read
// through the plain SQLite C API.

#include <QString>
#include <cstdint>

struct NotesFloorInput {
    QString linesFile;    // the SQLite file of the order lines (PRAIS)
    QString productsFile; // the SQLite file of the products (LURM)
    QString pdf;          // the file to write
    std::int64_t day = 0; // the day number of the notes' lines
    QString number;       // the document number as the note prints it
    QString date;         // the day as the note prints it ("18.12.26")
    QString company;      // the supplier's name in the heading
    QString address;      // the supplier's postal address
    QString phone;        // "тел. " and the supplier's telephone
};

// Draws the delivery notes of every shop of the day into `input.pdf`: the number of pages,
// or -1 when a table cannot be read.
int drawDayNotesDirectly(const NotesFloorInput& input);
