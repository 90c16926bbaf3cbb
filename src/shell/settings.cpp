#include "shell/settings.h"

#include "shell/positions.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace lurm {
namespace {

const QString group = QStringLiteral("Supplier");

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
    // Beside the window positions, in the same configuration folder.
    return QFileInfo(positionsFilePath()).dir().filePath(QStringLiteral("lurm-settings.ini"));
}

SupplierRequisites supplier() {
    SupplierRequisites s = defaultSupplier();
    QSettings settings = openSettings();
    settings.beginGroup(group);
    for (const SupplierField& e : fields) {
        const QString key = QString::fromLatin1(e.key);
        if (settings.contains(key))
            s.*e.member = settings.value(key).toString();
    }
    return s;
}

void saveSupplier(const SupplierRequisites& requisites) {
    QSettings settings = openSettings();
    settings.beginGroup(group);
    for (const SupplierField& e : fields)
        settings.setValue(QString::fromLatin1(e.key), requisites.*e.member);
}

QString supplierIdentification() {
    return supplier().identification;
}

} // namespace lurm
