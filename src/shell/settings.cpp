#include "shell/settings.h"

#include "data/warnings.h"
#include "shell/access_code.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

namespace lurm {
namespace {

QSettings openSettings() {
    return QSettings(settingsFilePath(), QSettings::IniFormat);
}

bool writeSettings(const SupplierRequisites& requisites, const QString& address) {
    QSettings settings = openSettings();
    settings.beginGroup(supplierGroup());
    for (const SupplierField& e : supplierFields())
        settings.setValue(QString::fromLatin1(e.key), requisites.*e.member);
    settings.endGroup();
    if (address.isEmpty())
        settings.remove(databaseAddressKey());
    else
        settings.setValue(databaseAddressKey(), address);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace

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
    settings.beginGroup(supplierGroup());
    const bool supplierKept = !settings.childKeys().isEmpty();
    bool supplierWhole = true;
    for (const SupplierField& e : supplierFields())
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
