#pragma once
// The shops of the network: the shops list ("Магазины"), its shop form, whose region is
// looked up in the region pick list, and the shop pick list that orders and documents
// take a shop from.

#include "engine/form_description.h"
#include "lists/list_description.h"

#include <qcoro/qcorotask.h>

class QWidget;

namespace lurm {

ListDescription shopsList();
ListDescription shopPickList();
FormDescription shopForm();

// The shops list as the menu starts it.
QCoro::Task<void> shopsScreen();
// The shop form for `request` (1 insert, 2 change, 3 delete) on `rec`; the response.
QCoro::Task<Response> updateShop(Request request, Record& rec, QWidget* caller);
// Lets the user pick a shop, opening at `at`; the shop picked, or nothing.
QCoro::Task<std::optional<Record>> pickShop(QWidget* caller, const QString& at = {});

} // namespace lurm
