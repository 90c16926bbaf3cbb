#pragma once
// The history of the orders as a document: the rows of the history of one order, or of a
// whole day (of every user or of one), oldest first, each with its time, user, station,
// shop, what was done, and the product place's quantity before and after; changes made
// after the day closed are marked.

#include "reports/engine/report_layout.h"
#include "reports/report_job.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace lurm {

// What the document shows: the history of the order at `order` (its position), or, with
// `order` 0, of the whole `day`, of every user or only of `login`.
struct HistoryScope {
    std::int64_t day = 0;
    std::int64_t order = 0;
    QString shop; // the order's shop, for the title
    std::optional<QString> login;
};

// The title the window and the document show: "История заявки магазина ... на ...",
// "История заявок на ..." (", пользователь ...").
QString historyTitle(const HistoryScope& scope);

reports::ReportLayout orderHistoryLayout(const QString& title);

// The run of the document: ISTORIJA in the order of the order or of the day.
ReportJob orderHistoryJob(const HistoryScope& scope);

} // namespace lurm
