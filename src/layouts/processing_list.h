#pragma once
// Control numbers of the processing list LURM021 that its screen refers to.

namespace lurm::layout {

inline constexpr int processingCount = 15; // the number of lines after "ВСЕГО :"
// The pieces the shops brought back that day, after "Возвраты дня :", on a line of their
// own beside the count: the totals by place stay what was ordered.
inline constexpr int processingReturns = 17;
// The six document buttons, in their order on the window.
inline constexpr int processingDeliveryNote = 6;
inline constexpr int processingDeliveryNotes = 7;
inline constexpr int processingInvoice = 8;
inline constexpr int processingInvoices = 9;
inline constexpr int processingRawMaterials = 10;
inline constexpr int processingRawMaterialsMore = 11;
// What changed after the day closed, and which printed documents that left out of date.
inline constexpr int processingLateNote = 18;

} // namespace lurm::layout
