#pragma once
// The raw materials: the raw-materials list ("Сырье") and its raw-material form.

#include "engine/form_description.h"
#include "lists/list_description.h"

#include <qcoro/qcorotask.h>

class QWidget;

namespace lurm {

ListDescription rawMaterialsList();
FormDescription rawMaterialForm();

// The raw-materials list as the menu starts it.
QCoro::Task<void> rawMaterialsScreen();
// The raw-material form for `request` (1 insert, 2 change, 3 delete); the response.
QCoro::Task<Response> updateRawMaterial(Request request, Record& rec, QWidget* caller);

} // namespace lurm
