#pragma once
// The bakery's products: the products list ("Х/Б изделия") with its button that prints
// the price list, the product form, which works out the price with VAT, and the product
// pick list that the recipe form takes a product from.

#include "engine/form_description.h"
#include "lists/list_description.h"
#include "text/decimal.h"

#include <qcoro/qcorotask.h>

class QWidget;

namespace lurm {

ListDescription productsList();
ListDescription productPickList();
FormDescription productForm();

// The price with VAT at the product's rate: 1.1 times the price at 10 %, rounded half
// away from zero to 2 decimals.
Decimal priceWithVat(Decimal price, int ratePercent);

// The price list as the products list's button starts it: the list of today, which
// becomes the last work date chosen, the one the next date dialog proposes.
QCoro::Task<void> startPriceList();

// The products list as the menu starts it.
QCoro::Task<void> productsScreen();
// The product form for `request` (1 insert, 2 change, 3 delete); the response.
QCoro::Task<Response> updateProduct(Request request, Record& rec, QWidget* caller);
// Lets the user pick a product, opening at the product named `at`; the product
// picked, or nothing.
QCoro::Task<std::optional<Record>> pickProduct(QWidget* caller, const QString& at = {});

} // namespace lurm
