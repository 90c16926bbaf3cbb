#include "data/bakery_settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace lurm {
namespace {

const SupplierField fields[] = {
    {"Name", &SupplierRequisites::name},
    {"PostcodeTown", &SupplierRequisites::postcodeTown},
    {"Street", &SupplierRequisites::street},
    {"PhoneFax", &SupplierRequisites::phoneFax},
    {"SettlementAccount", &SupplierRequisites::settlementAccount},
    {"Bank", &SupplierRequisites::bank},
    {"BankBik", &SupplierRequisites::bankBik},
    {"BankTown", &SupplierRequisites::bankTown},
    {"Inn", &SupplierRequisites::inn},
    {"Okonh", &SupplierRequisites::okonh},
    {"Okpo", &SupplierRequisites::okpo},
    {"CorrespondentAccount", &SupplierRequisites::correspondentAccount},
    {"Identification", &SupplierRequisites::identification},
};

QSettings openSettings() {
    return QSettings(settingsFilePath(), QSettings::IniFormat);
}

} // namespace

std::span<const SupplierField> supplierFields() {
    return fields;
}

QString supplierGroup() {
    return QStringLiteral("Supplier");
}

QString SupplierRequisites::postalAddress() const {
    if (street.isEmpty())
        return postcodeTown;
    if (postcodeTown.isEmpty())
        return street;
    return postcodeTown + QStringLiteral(", ") + street;
}

SupplierRequisites defaultSupplier() {
    SupplierRequisites s;
    s.name = QStringLiteral("ООО \"КОРУН\"");
    s.postcodeTown = QStringLiteral("623100 г. Первоуральск");
    s.street = QStringLiteral("ул. Заводская, 14");
    s.phoneFax = QStringLiteral("(34392) 2-45-17");
    s.settlementAccount = QStringLiteral("40702810416020101234");
    s.bank = QStringLiteral("Первоуральское отделение № 1725");
    s.bankBik = QStringLiteral("046577674");
    s.bankTown = QStringLiteral("г. Екатеринбург");
    s.inn = QStringLiteral("6625012345");
    s.okonh = QStringLiteral("18111");
    s.okpo = QStringLiteral("12345678");
    s.correspondentAccount = QStringLiteral("30101810500000000674");
    s.identification = QStringLiteral("г. Первоуральск, ул. Заводская, 14");
    return s;
}

QString settingsFilePath() {
    // Beside the window positions ("lurm.INI"), in the same configuration folder.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return QDir(folder).filePath(QStringLiteral("lurm-settings.ini"));
}

SupplierRequisites supplier() {
    SupplierRequisites s = defaultSupplier();
    QSettings settings = openSettings();
    settings.beginGroup(supplierGroup());
    for (const SupplierField& e : fields) {
        const QString key = QString::fromLatin1(e.key);
        if (settings.contains(key))
            s.*e.member = settings.value(key).toString();
    }
    return s;
}

QString databaseAddressKey() {
    return QStringLiteral("database/address");
}

QString databaseAddressSetting() {
    return openSettings().value(databaseAddressKey()).toString().trimmed();
}

} // namespace lurm
