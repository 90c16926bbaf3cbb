#include "shell/settings.h"

#include "data/warnings.h"
#include "shell/access_code.h"
#include "shell/positions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

namespace lurm {
namespace {

const QString group = QStringLiteral("Supplier");
const QString addressKey = QStringLiteral("database/address");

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

namespace {

bool writeSettings(const SupplierRequisites& requisites, const QString& address) {
    QSettings settings = openSettings();
    settings.beginGroup(group);
    for (const SupplierField& e : fields)
        settings.setValue(QString::fromLatin1(e.key), requisites.*e.member);
    settings.endGroup();
    if (address.isEmpty())
        settings.remove(addressKey);
    else
        settings.setValue(addressKey, address);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace

QString databaseAddressSetting() {
    return openSettings().value(addressKey).toString().trimmed();
}

bool saveSettings(const SupplierRequisites& requisites, const QString& databaseAddress) {
    const SupplierRequisites before = supplier();
    const QString addressBefore = databaseAddressSetting();
    if (writeSettings(requisites, databaseAddress.trimmed()))
        return true;
    // The process keeps unwritten values for the file: put back what the file holds, so
    // that this session does not show settings that the next one will not have.
    writeSettings(before, addressBefore);
    return false;
}

bool saveSupplier(const SupplierRequisites& requisites) {
    return saveSettings(requisites, databaseAddressSetting());
}

QString settingsFileProblem() {
    const QString path = settingsFilePath();
    const QFileInfo file(path);
    if (!file.exists())
        return {};
    const QString name = QDir::toNativeSeparators(path);
    // The file is judged by a copy of its own: the process keeps what it has read of a
    // file and reports a reading error only to the first reader.
    QFile original(path);
    const QTemporaryDir temporary;
    const QString copy = temporary.filePath(QStringLiteral("settings.ini"));
    const bool copied =
        original.open(QIODevice::ReadOnly) && temporary.isValid() && QFile::copy(path, copy);
    QSettings settings(copy, QSettings::IniFormat);
    settings.childGroups(); // the file is read (and its errors found) at the first use
    if (!copied || settings.status() != QSettings::NoError)
        return QStringLiteral("Файл настроек %1 повреждён или не читается. Пока реквизиты "
                              "поставщика и код доступа не будут введены заново в окне "
                              "\"Настройки\", документы печатают реквизиты-образец, а для "
                              "ежедневных заказов действует код доступа, с которым поставляется "
                              "программа.")
            .arg(name);
    QStringList problems;
    settings.beginGroup(group);
    const bool supplierKept = !settings.childKeys().isEmpty();
    bool supplierWhole = true;
    for (const SupplierField& e : fields)
        supplierWhole = supplierWhole && settings.contains(QString::fromLatin1(e.key));
    settings.endGroup();
    if (supplierKept && !supplierWhole)
        problems << QStringLiteral("В нём не хватает реквизитов поставщика: документы печатают "
                                   "вместо них реквизиты-образец, пока они не будут введены "
                                   "заново в окне \"Настройки\".");
    if (storedAccessCodeIsDamaged())
        problems << QStringLiteral("Код доступа в нём повреждён: для ежедневных заказов "
                                   "действует код доступа, с которым поставляется программа; "
                                   "смените его в окне \"Настройки\".");
    if (problems.isEmpty())
        return {};
    return QStringLiteral("Файл настроек %1 повреждён. ").arg(name) +
           problems.join(QLatin1Char(' '));
}

QCoro::Task<void> warnOfSettingsFileProblem() {
    static bool warned = false;
    const QString problem = warned ? QString() : settingsFileProblem();
    if (problem.isEmpty())
        co_return;
    warned = true;
    WarningBox box;
    box.caption = QStringLiteral("Настройки");
    box.text = problem;
    co_await warningPresenter().show(box);
}

QString supplierIdentification() {
    return supplier().identification;
}

} // namespace lurm
