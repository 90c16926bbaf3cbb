#include "shell/settings.h"

#include "data/warnings.h"
#include "shell/access_code.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>

namespace lurm {
namespace {

// The groups of the user's file that held the bakery's settings before they moved to the
// data.
const QString accessCodeGroup = QStringLiteral("AccessCode");

QSettings openSettings() {
    return QSettings(settingsFilePath(), QSettings::IniFormat);
}

bool writeAddress(const QString& address) {
    QSettings settings = openSettings();
    if (address.isEmpty())
        settings.remove(databaseAddressKey());
    else
        settings.setValue(databaseAddressKey(), address);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

// Writes the address, keeping what the file held when it cannot be written: the process
// keeps unwritten values for the file, and this session would otherwise show an address
// that the next one will not have.
bool saveAddress(const QString& address) {
    const QString before = databaseAddressSetting();
    if (before == address)
        return true;
    if (writeAddress(address))
        return true;
    writeAddress(before);
    return false;
}

SettingValues requisiteValues(const SupplierRequisites& requisites) {
    SettingValues values;
    for (const SupplierField& e : supplierFields())
        values[supplierSettingName(e)] = requisites.*e.member;
    return values;
}

// The bakery's settings that the user's file still holds from before they lived with the
// data, named as the table names them. Requisites it lacks go with the others at their
// defaults, as this station printed them.
SettingValues settingsOfUserFile() {
    SettingValues values;
    QSettings settings = openSettings();
    for (const QString& group : {supplierGroup(), accessCodeGroup}) {
        settings.beginGroup(group);
        for (const QString& key : settings.childKeys())
            values[group + QLatin1Char('/') + key] = settings.value(key).toString();
        settings.endGroup();
    }
    const bool requisitesHeld = std::ranges::any_of(
        values, [](const auto& v) { return v.first.startsWith(supplierGroup() + u'/'); });
    if (requisitesHeld)
        for (const auto& [name, value] : requisiteValues(defaultSupplier()))
            values.try_emplace(name, value);
    return values;
}

void removeFromUserFile(const std::vector<QString>& names) {
    QSettings settings = openSettings();
    for (const QString& name : names)
        settings.remove(name);
    settings.sync();
}

// Whether the user's file can be read. It is judged by a copy of its own: the process
// keeps what it has read of a file and reports a reading error only to the first reader.
bool userFileIsReadable() {
    const QString path = settingsFilePath();
    if (!QFileInfo::exists(path))
        return true;
    QFile original(path);
    const QTemporaryDir temporary;
    const QString copy = temporary.filePath(QStringLiteral("settings.ini"));
    const bool copied =
        original.open(QIODevice::ReadOnly) && temporary.isValid() && QFile::copy(path, copy);
    QSettings settings(copy, QSettings::IniFormat);
    settings.childGroups(); // the file is read (and its errors found) at the first use
    return copied && settings.status() == QSettings::NoError;
}

QCoro::Task<void> tell(QString text) {
    WarningBox box;
    box.caption = QStringLiteral("Настройки");
    box.text = std::move(text);
    co_await warningPresenter().show(box);
}

} // namespace

bool saveSettings(const SupplierRequisites& requisites, const QString& databaseAddress) {
    const QString addressBefore = databaseAddressSetting();
    if (!saveAddress(databaseAddress.trimmed()))
        return false;
    if (saveSupplier(requisites))
        return true;
    saveAddress(addressBefore); // neither is written when one cannot be
    return false;
}

bool saveDatabaseAddress(const QString& databaseAddress) {
    return saveAddress(databaseAddress.trimmed());
}

bool saveSupplier(const SupplierRequisites& requisites) {
    return !writeBakerySettings(requisiteValues(requisites)).failed();
}

QString settingsProblem() {
    if (!userFileIsReadable())
        return QStringLiteral("Файл настроек %1 повреждён или не читается. Адрес сервера базы "
                              "данных из него не прочитан: программа работает с таблицами "
                              "рабочей папки, пока адрес не будет введён заново в окне "
                              "\"Настройки\".")
            .arg(QDir::toNativeSeparators(settingsFilePath()));
    SettingValues values;
    if (const StoreError e = readBakerySettings(values); e.failed())
        return QStringLiteral("Настройки пекарни не читаются (%1). Пока это так, документы "
                              "печатают реквизиты-образец, а для ежедневных заказов действует "
                              "код доступа, с которым поставляется программа.")
            .arg(e.text);
    QStringList problems;
    int held = 0;
    int original = 0;
    for (const SupplierField& e : supplierFields())
        if (e.original) {
            ++original;
            held += values.contains(supplierSettingName(e)) ? 1 : 0;
        }
    if (held > 0 && held < original)
        problems << QStringLiteral("В них не хватает реквизитов поставщика: документы печатают "
                                   "вместо них реквизиты-образец, пока они не будут введены "
                                   "заново в окне \"Настройки\".");
    if (storedAccessCodeIsDamaged())
        problems << QStringLiteral("Код доступа в них повреждён: для ежедневных заказов "
                                   "действует код доступа, с которым поставляется программа; "
                                   "смените его в окне \"Настройки\".");
    if (problems.isEmpty())
        return {};
    return QStringLiteral("Настройки пекарни повреждены. ") + problems.join(QLatin1Char(' '));
}

QCoro::Task<void> warnOfSettingsProblem() {
    static bool warned = false;
    const QString problem = warned ? QString() : settingsProblem();
    if (problem.isEmpty())
        co_return;
    warned = true;
    co_await tell(problem);
}

QString movedSettingsMessage() {
    return QStringLiteral("Реквизиты поставщика и код доступа перенесены из файла настроек %1 в "
                          "данные пекарни. Теперь они общие для всех рабочих мест, работающих с "
                          "этими данными, и меняются в окне \"Настройки\" на любом из них.")
        .arg(QDir::toNativeSeparators(settingsFilePath()));
}

bool moveSettingsFromUserFile() {
    const SettingValues old = settingsOfUserFile();
    if (old.empty())
        return false;
    std::vector<QString> moved;
    if (writeNewBakerySettings(old, moved).failed())
        return false; // the file keeps them: the move is tried again at the next start
    // What another station had set already stays, and the file's values of it are left
    // where they are, unused: nothing the user entered is lost.
    if (moved.empty())
        return false;
    removeFromUserFile(moved);
    return true;
}

QCoro::Task<void> tellMovedSettings() {
    co_await tell(movedSettingsMessage());
}

QString supplierIdentification() {
    return supplier().identification;
}

QString sampleSettingsNote(const SupplierRequisites& supplier) {
    if (!isSampleSupplier(supplier))
        return {};
    return QStringLiteral("Реквизиты поставщика не заданы: на документах печатаются образцы. "
                          "Файл → Настройки.");
}

} // namespace lurm
