/*
 * Turns the supplier's requisites into finished text, one string for each printed line, and leaves
 * fonts and positions to the invoice that places them.
 */
#include "reports/invoice_requisites.h"

namespace lurm {

std::vector<QString> invoiceSupplierLines(const SupplierRequisites& supplier, int shipperRule,
                                          int consigneeRule) {
    const auto rule = [](int n) { return QString(n, QLatin1Char('_')); };
    // The period invoice places these lines by index against a fixed list of eleven heights and
    // stresses the first, so adding or moving a line here means changing that list too.
    return {
        QStringLiteral("Поставщик      ") + supplier.name,
        QStringLiteral("Адрес : %1, тел. %2").arg(supplier.postalAddress(), supplier.phoneFax),
        QStringLiteral("Р/с № %1 в %2").arg(supplier.settlementAccount, supplier.bank),
        QStringLiteral("БИК %1 %2").arg(supplier.bankBik, supplier.bankTown),
        QStringLiteral("Идентификационный номер поставщика (ИНН) ") + supplier.inn,
        QStringLiteral("Код по ОКОНХ ") + supplier.okonh,
        QStringLiteral("Код по ОКПО ") + supplier.okpo,
        QStringLiteral("К/с ") + supplier.correspondentAccount,
        QStringLiteral("Грузоотправитель и его адрес  ") + rule(shipperRule),
        QStringLiteral("Грузополучатель и его адрес  ") + rule(consigneeRule),
        QStringLiteral("К платежно - расчетному документу № ______ от _________"),
    };
}

} // namespace lurm
