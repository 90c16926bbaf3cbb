#include "data/bakery_settings.h"

#include "data/record.h"
#include "data/store.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <functional>
#include <tuple>

namespace lurm {
namespace {

// How long a write of the settings waits for another station's write of them.
constexpr int settingsWaitMs = 5000;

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
    {"Kpp", &SupplierRequisites::kpp, false},
    {"Okonh", &SupplierRequisites::okonh},
    {"Okpo", &SupplierRequisites::okpo},
    {"CorrespondentAccount", &SupplierRequisites::correspondentAccount},
    {"Identification", &SupplierRequisites::identification},
    {"ConsignorName", &SupplierRequisites::consignorName, false},
    {"ConsignorAddress", &SupplierRequisites::consignorAddress, false},
    {"ExtraVatRates", &SupplierRequisites::extraVatRates, false},
};

QSettings openSettings() {
    return QSettings(settingsFilePath(), QSettings::IniFormat);
}

// The settings table open for one read or write: opened (and, in data from before the
// table, created) unless a screen holds it open already, and closed again afterwards if
// it was opened here, so that the table is open only while it is used.
class SettingsTableUse {
public:
    SettingsTableUse() {
        Store& store = Store::instance();
        if (store.isOpen(Table::Nastroj))
            return;
        m_error = store.open(Table::Nastroj);
        if (m_error.code == Err::FileNotFound) {
            m_error = store.create(Table::Nastroj);
            if (!m_error.failed())
                m_error = store.open(Table::Nastroj);
        }
        m_opened = !m_error.failed();
    }
    ~SettingsTableUse() {
        Store& store = Store::instance();
        if (m_opened && !store.inTransaction())
            std::ignore = store.close(Table::Nastroj);
    }
    SettingsTableUse(const SettingsTableUse&) = delete;
    SettingsTableUse& operator=(const SettingsTableUse&) = delete;

    const StoreError& error() const { return m_error; }

private:
    StoreError m_error;
    bool m_opened = false;
};

StoreError readAll(SettingValues& out) {
    View view(Table::Nastroj, NAS::NAME_KEY);
    Record r(Table::Nastroj);
    StoreError e = view.set();
    while (!e.failed() && !(e = view.next(r)).failed())
        out[r.text(NAS::NAME)] = r.text(NAS::VALUE);
    return e.code == Err::NoRecord ? StoreError{} : e;
}

// Gives the setting `name` the value `value`, or removes it for a null value.
StoreError writeOne(const QString& name, const QString& value) {
    Store& store = Store::instance();
    Record r(Table::Nastroj);
    r.setText(NAS::NAME, name);
    const StoreError found = store.get(r, NAS::NAME_KEY);
    if (found.code == Err::RecordNotFound) {
        if (value.isNull())
            return {};
        r.setText(NAS::VALUE, value);
        return store.add(r);
    }
    if (found.failed())
        return found;
    if (value.isNull())
        return store.remove(r);
    r.setText(NAS::VALUE, value);
    return store.put(r);
}

// Runs `work` in a transaction on the settings table: committed whole, or rolled back.
StoreError inTransaction(const std::function<StoreError()>& work) {
    if (!Store::hasInstance())
        return {Err::NotOpen, QStringLiteral("no store is installed")};
    const SettingsTableUse use;
    if (use.error().failed())
        return use.error();
    Store& store = Store::instance();
    if (StoreError e = store.begin({Table::Nastroj}, settingsWaitMs); e.failed())
        return e;
    if (StoreError e = work(); e.failed()) {
        std::ignore = store.rollback();
        return e;
    }
    return store.commit();
}

QString groupOf(const QString& name) {
    return name.section(QLatin1Char('/'), 0, 0);
}

} // namespace

StoreError readBakerySettings(SettingValues& out) {
    out.clear();
    if (!Store::hasInstance())
        return {};
    const SettingsTableUse use;
    if (use.error().failed())
        return use.error();
    StoreError e = readAll(out);
    if (e.failed())
        out.clear();
    return e;
}

StoreError writeBakerySettings(const SettingValues& values) {
    return inTransaction([&values] {
        for (const auto& [name, value] : values)
            if (StoreError e = writeOne(name, value); e.failed())
                return e;
        return StoreError{};
    });
}

StoreError writeNewBakerySettings(const SettingValues& values, std::vector<QString>& written) {
    written.clear();
    const StoreError e = inTransaction([&values, &written] {
        // Read inside the transaction: another station may have written them meanwhile.
        SettingValues held;
        if (StoreError read = readAll(held); read.failed())
            return read;
        const auto groupHeld = [&held](const QString& group) {
            return std::ranges::any_of(
                held, [&group](const auto& h) { return groupOf(h.first) == group; });
        };
        for (const auto& [name, value] : values) {
            if (groupHeld(groupOf(name)))
                continue;
            if (StoreError one = writeOne(name, value); one.failed())
                return one;
            written.push_back(name);
        }
        return StoreError{};
    });
    if (e.failed())
        written.clear();
    return e;
}

std::span<const SupplierField> supplierFields() {
    return fields;
}

QString supplierGroup() {
    return QStringLiteral("Supplier");
}

QString supplierSettingName(const SupplierField& field) {
    return supplierGroup() + QLatin1Char('/') + QString::fromLatin1(field.key);
}

QString SupplierRequisites::postalAddress() const {
    if (street.isEmpty())
        return postcodeTown;
    if (postcodeTown.isEmpty())
        return street;
    return postcodeTown + QStringLiteral(", ") + street;
}

QString SupplierRequisites::consignor() const {
    const QString n = consignorName.trimmed();
    const QString a = consignorAddress.trimmed();
    const bool ownName = n.isEmpty() || n == name.trimmed();
    const bool ownAddress = a.isEmpty() || a == postalAddress().trimmed();
    if (ownName && ownAddress)
        return QStringLiteral("он же");
    const QString shipper = n.isEmpty() ? name : n;
    return a.isEmpty() ? shipper : shipper + QStringLiteral(", ") + a;
}

std::optional<std::vector<int>> parseVatRates(const QString& text) {
    std::vector<int> rates;
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    for (const QString& part : text.split(separators, Qt::SkipEmptyParts)) {
        bool number = false;
        const int rate = part.toInt(&number);
        if (!number || rate < 0 || rate > 99)
            return std::nullopt;
        rates.push_back(rate);
    }
    return rates;
}

std::vector<int> SupplierRequisites::vatRates() const {
    std::vector<int> rates{0, 10, 22};
    for (int extra : parseVatRates(extraVatRates).value_or(std::vector<int>{}))
        rates.push_back(extra);
    std::ranges::sort(rates);
    const auto [first, last] = std::ranges::unique(rates);
    rates.erase(first, last);
    return rates;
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
    s.inn = QStringLiteral("6625012346");
    s.okonh = QStringLiteral("18111");
    s.okpo = QStringLiteral("12345678");
    s.correspondentAccount = QStringLiteral("30101810500000000674");
    s.identification = QStringLiteral("г. Первоуральск, ул. Заводская, 14");
    return s;
}

bool isSampleSupplier(const SupplierRequisites& s) {
    const SupplierRequisites sample = defaultSupplier();
    return std::ranges::all_of(fields, [&](const SupplierField& f) {
        return (s.*f.member).trimmed() == (sample.*f.member).trimmed();
    });
}

QString settingsFilePath() {
    // Beside the window positions ("lurm.INI"), in the same configuration folder.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return QDir(folder).filePath(QStringLiteral("lurm-settings.ini"));
}

SupplierRequisites supplier() {
    SupplierRequisites s = defaultSupplier();
    SettingValues values;
    std::ignore = readBakerySettings(values); // unreadable: the sample's, as the frame says
    for (const SupplierField& e : fields)
        if (const auto held = values.find(supplierSettingName(e)); held != values.end())
            s.*e.member = held->second;
    return s;
}

QString databaseAddressKey() {
    return QStringLiteral("database/address");
}

QString databaseAddressSetting() {
    return openSettings().value(databaseAddressKey()).toString().trimmed();
}

QString standingDaysAheadName() {
    return QStringLiteral("Standing/DaysAhead");
}

int standingDaysAhead() {
    SettingValues values;
    if (readBakerySettings(values).failed())
        return 0;
    const auto at = values.find(standingDaysAheadName());
    if (at == values.end())
        return 0;
    bool read = false;
    const int days = at->second.trimmed().toInt(&read);
    return read ? std::clamp(days, 0, largestStandingDaysAhead) : 0;
}

StoreError setStandingDaysAhead(int days) {
    days = std::clamp(days, 0, largestStandingDaysAhead);
    return writeBakerySettings({{standingDaysAheadName(), QString::number(days)}});
}

} // namespace lurm
