// The settings form: editing the supplier's requisites and changing the access code,
// driven through its window as the user does.

#include "../data/child_process.h"
#include "data/bakery_settings.h"
#include "data/database_address.h"
#include "data/warnings.h"
#include "orders/cut_off.h"
#include "screens/settings_form.h"
#include "shell/access_code.h"
#include "shell/frame.h"
#include "shell/message_boxes.h"
#include "shell/settings.h"
#include "shell/window_builder.h"
#include "shell/windows.h"
#include "work_dir.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace lurm;

void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void typeText(QWidget* widget, const QString& text) {
    for (QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void typeInto(QLineEdit* edit, const QString& text) {
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    typeText(edit, text);
}

// Files of the configuration folder or the data directory that hold `text` in clear.
QStringList filesHolding(const QString& text, const QString& dataDir) {
    QStringList found;
    for (const QString& folder : {QFileInfo(settingsFilePath()).absolutePath(), dataDir}) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8()))
                found << file.fileName();
        }
    }
    return found;
}

class SettingsForm : public ::testing::Test {
protected:
    void SetUp() override {
        installMessageBoxPresenter();
        clearShownBoxes();
        area.resize(900, 800);
        area.show();
        setMdiArea(&area);
        QApplication::setActiveWindow(&area);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
        open();
    }
    void open() {
        running = settingsForm();
        settle();
        window = nullptr;
        for (QMdiSubWindow* child : area.subWindowList())
            window = qobject_cast<LayoutWindow*>(child->widget());
        ASSERT_NE(window, nullptr);
    }
    // The form opened again, showing the settings as they are now.
    void reopen() {
        if (!ended())
            outerWindow(window)->close();
        settle();
        open();
    }
    void TearDown() override {
        if (!ended())
            outerWindow(window)->close();
        settle();
        setMdiArea(nullptr);
    }

    bool ended() const { return running.isReady(); }

    QLabel* text(const char* bind) const {
        for (const auto& [number, widget] : window->controls())
            if (auto* label = qobject_cast<QLabel*>(widget);
                label && label->property("lurmBind").toString() == QLatin1String(bind))
                return label;
        ADD_FAILURE() << "no text bound to " << bind;
        return nullptr;
    }

    QLineEdit* entry(const char* bind) const {
        for (const auto& [number, widget] : window->controls())
            if (auto* edit = qobject_cast<QLineEdit*>(widget);
                edit && edit->property("lurmBind").toString() == QLatin1String(bind))
                return edit;
        ADD_FAILURE() << "no entry bound to " << bind;
        return nullptr;
    }

    QPushButton* button(const QString& text) const {
        for (const auto& [number, widget] : window->controls())
            if (auto* b = qobject_cast<QPushButton*>(widget); b && b->text() == text)
                return b;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    void save() {
        QTest::mouseClick(button(QStringLiteral("Сохранить")), Qt::LeftButton);
        settle();
    }

    void typeCodes(const QString& current, const QString& next, const QString& repeat) {
        typeInto(entry("AccessCode:Current"), current);
        typeInto(entry("AccessCode:Next"), next);
        typeInto(entry("AccessCode:Repeat"), repeat);
    }

    test::WorkDir dir; // the bakery's settings live with its data
    QMdiArea area;
    QCoro::Task<void> running;
    LayoutWindow* window = nullptr;
};

} // namespace

TEST_F(SettingsForm, ShowsTheRequisitesAndMasksTheCodes) {
    const SupplierRequisites s = supplier();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Настройки"));
    EXPECT_EQ(entry("Supplier:Name")->text(), s.name);
    EXPECT_EQ(entry("Supplier:Inn")->text(), s.inn);
    EXPECT_EQ(entry("Supplier:Identification")->text(), s.identification);
    EXPECT_EQ(entry("Supplier:Name")->accessibleName(), QStringLiteral("Наименование:"));
    for (const char* bind : {"AccessCode:Current", "AccessCode:Next", "AccessCode:Repeat"}) {
        EXPECT_EQ(entry(bind)->echoMode(), QLineEdit::Password) << bind;
        EXPECT_EQ(entry(bind)->maxLength(), accessCodeMaxLength) << bind;
        EXPECT_TRUE(entry(bind)->text().isEmpty()) << bind;
    }
}

TEST_F(SettingsForm, SaveWritesTheRequisitesAndCloses) {
    typeInto(entry("Supplier:Name"), QStringLiteral("ООО \"Каравай\""));
    typeInto(entry("Supplier:Okpo"), QStringLiteral("87654321"));
    save();
    EXPECT_TRUE(ended());
    EXPECT_TRUE(shownBoxes().empty());
    EXPECT_EQ(supplier().name, QStringLiteral("ООО \"Каравай\""));
    EXPECT_EQ(supplier().okpo, QStringLiteral("87654321"));
    EXPECT_EQ(supplier().bank, defaultSupplier().bank);
    EXPECT_TRUE(accessCodeMatches(QStringLiteral("4759"))); // no code typed: unchanged
}

TEST_F(SettingsForm, CloseLeavesTheSettingsAsTheyWere) {
    typeInto(entry("Supplier:Name"), QStringLiteral("Другое"));
    typeCodes(QStringLiteral("4759"), QStringLiteral("1111"), QStringLiteral("1111"));
    QTest::mouseClick(button(QStringLiteral("Закрыть")), Qt::LeftButton);
    settle();
    EXPECT_TRUE(ended());
    EXPECT_EQ(supplier().name, defaultSupplier().name);
    EXPECT_TRUE(accessCodeMatches(QStringLiteral("4759")));
    EXPECT_FALSE(QFile::exists(settingsFilePath()));
}

TEST_F(SettingsForm, EscClosesAsCloseDoes) {
    typeInto(entry("Supplier:Name"), QStringLiteral("Другое"));
    QTest::keyClick(entry("Supplier:Name"), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(ended());
    EXPECT_EQ(supplier().name, defaultSupplier().name);
    EXPECT_FALSE(QFile::exists(settingsFilePath()));
}

TEST_F(SettingsForm, CodeChangeNeedsTheCurrentCodeAndAMatchingRepeat) {
    struct Case {
        const char* current;
        const char* next;
        const char* repeat;
        const char* refusedField;
        const char* message;
    };
    const Case cases[] = {
        {"1234", "8888", "8888", "AccessCode:Current", "Неверный текущий код доступа."},
        {" 4759", "8888", "8888", "AccessCode:Current", "Неверный текущий код доступа."},
        {"", "8888", "8888", "AccessCode:Current", "Неверный текущий код доступа."},
        {"4759", "", "", "AccessCode:Next",
         "Новый код доступа должен содержать от 1 до 7 символов."},
        {"4759", "8888", "8889", "AccessCode:Repeat", "Повтор не совпадает с новым кодом доступа."},
    };
    typeInto(entry("Supplier:Name"), QStringLiteral("Сохранится в конце"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.current) + "/" + c.next + "/" + c.repeat);
        clearShownBoxes();
        scriptAnswer(Button::Ok);
        typeCodes(QString::fromUtf8(c.current), QString::fromUtf8(c.next),
                  QString::fromUtf8(c.repeat));
        save();
        ASSERT_EQ(shownBoxes().size(), 1u);
        EXPECT_EQ(shownBoxes()[0].text, QString::fromUtf8(c.message));
        EXPECT_FALSE(ended());
        EXPECT_EQ(QApplication::focusWidget(), entry(c.refusedField));
    }
    // Nothing was written by the refused attempts.
    EXPECT_TRUE(accessCodeMatches(QStringLiteral("4759")));
    EXPECT_FALSE(accessCodeMatches(QStringLiteral("8888")));
    EXPECT_EQ(supplier().name, defaultSupplier().name);

    clearShownBoxes();
    typeCodes(QStringLiteral("4759 "), QStringLiteral("8888"), QStringLiteral("8888  "));
    save();
    EXPECT_TRUE(shownBoxes().empty());
    EXPECT_TRUE(ended());
    EXPECT_TRUE(accessCodeMatches(QStringLiteral("8888")));
    EXPECT_FALSE(accessCodeMatches(QStringLiteral("4759")));
    EXPECT_EQ(supplier().name, QStringLiteral("Сохранится в конце"));
    for (const QString& code : {QStringLiteral("4759"), QStringLiteral("8888")})
        EXPECT_TRUE(filesHolding(code, dir.path()).isEmpty()) << code.toStdString();
}

// A character outside the code page, or a control character pasted in (a newline, a
// carriage return, a tab, NUL), is refused with the same message.
TEST_F(SettingsForm, RequisiteOutsideTheCodePageIsRefused) {
    for (const QString& bank :
         {QStringLiteral("Банк 銀行"), QStringLiteral("Банк\nГлавный"), QStringLiteral("Банк\r"),
          QStringLiteral("Банк\tГлавный"), QStringLiteral("Банк") + QChar(u'\0')}) {
        SCOPED_TRACE(bank.toUtf8().toHex().toStdString());
        clearShownBoxes();
        scriptAnswer(Button::Ok);
        typeInto(entry("Supplier:Bank"), QString());
        QApplication::clipboard()->setText(bank);
        QTest::keyClick(entry("Supplier:Bank"), Qt::Key_V, Qt::ControlModifier);
        save();
        ASSERT_EQ(shownBoxes().size(), 1u);
        EXPECT_EQ(shownBoxes()[0].text,
                  QStringLiteral("Поле \"Банк\" содержит недопустимые символы."));
        EXPECT_FALSE(ended());
        EXPECT_EQ(QApplication::focusWidget(), entry("Supplier:Bank"));
        EXPECT_FALSE(QFile::exists(settingsFilePath()));
    }
}

// The supplier's ИНН, КПП and extra VAT rates are checked before anything is written: a
// wrong one is told, its field selected, and the settings stay as they were; right ones
// are saved with the consignor, and the consignor prints by name and address.
TEST_F(SettingsForm, TheSuppliersTaxNumbersAndRatesAreChecked) {
    const struct {
        const char* field;
        const char* value;
        const char* says;
    } refused[] = {
        {"Supplier:Inn", "6625012345", "ИНН неверен: контрольная цифра"},
        {"Supplier:Inn", "662501234", "10 цифр"},
        {"Supplier:Kpp", "66250100", "9 знаков"},
        {"Supplier:ExtraVatRates", "5, семь", "целые числа"},
        {"Supplier:ExtraVatRates", "120", "целые числа"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.value);
        clearShownBoxes();
        typeInto(entry("Supplier:Inn"), QStringLiteral("6625012346"));
        typeInto(entry("Supplier:Kpp"), QString());
        typeInto(entry("Supplier:ExtraVatRates"), QString());
        typeInto(entry(r.field), QString::fromUtf8(r.value));
        scriptAnswer(Button::Ok);
        save();
        ASSERT_EQ(shownBoxes().size(), 1u);
        EXPECT_TRUE(shownBoxes()[0].text.contains(QString::fromUtf8(r.says)))
            << shownBoxes()[0].text.toStdString();
        EXPECT_FALSE(ended());
        EXPECT_EQ(QApplication::focusWidget(), entry(r.field));
        EXPECT_EQ(supplier().inn, defaultSupplier().inn) << "nothing written";
    }
    clearShownBoxes();
    typeInto(entry("Supplier:Inn"), QStringLiteral("500100732259"));
    typeInto(entry("Supplier:Kpp"), QString());
    typeInto(entry("Supplier:ConsignorName"), QStringLiteral("Цех № 2"));
    typeInto(entry("Supplier:ConsignorAddress"), QStringLiteral("ул. Печная, 3"));
    typeInto(entry("Supplier:ExtraVatRates"), QStringLiteral("7, 5"));
    save();
    EXPECT_TRUE(ended());
    EXPECT_TRUE(shownBoxes().empty());
    EXPECT_EQ(supplier().inn, QStringLiteral("500100732259"));
    EXPECT_EQ(supplier().consignor(), QStringLiteral("Цех № 2, ул. Печная, 3"));
    EXPECT_EQ(supplier().vatRates(), (std::vector<int>{0, 5, 7, 10, 22}));
}

// A user whose configuration folder may not be written, saving another server's address:
// "Сохранить" says that the settings could not be written and keeps the form open; the
// requisites and the code stay as the data holds them. The code alone, which lives
// with the data, is still changed.
TEST_F(SettingsForm, SettingsThatCannotBeWrittenAreToldAndTheFormStaysOpen) {
    if (test::childRole().isEmpty()) {
        test::ChildOptions o(QStringLiteral("read-only folder"), QString());
        o.unprivileged = true;
        const test::ChildResult r = test::runChild(o);
        if (r.output.contains(QStringLiteral("uid 0")) ||
            !r.output.contains(QStringLiteral("uid ")))
            GTEST_SKIP() << "could not run as an unprivileged user: " << r.output.toStdString();
        EXPECT_TRUE(r.exitedNormally && r.exitCode == 0) << r.output.toStdString();
        return;
    }
    std::printf("uid %u\n", unsigned(::geteuid()));
    SupplierRequisites old = defaultSupplier();
    old.name = QStringLiteral("ООО \"Старое\"");
    ASSERT_TRUE(saveSupplier(old));
    const QString folder = QFileInfo(settingsFilePath()).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));

    typeInto(entry("Supplier:Name"), QStringLiteral("ООО \"Новое\""));
    typeInto(entry("Database:Host"), QStringLiteral("alpha"));
    typeInto(entry("Database:Name"), QStringLiteral("lurm"));
    typeCodes(QStringLiteral("4759"), QStringLiteral("1234"), QStringLiteral("1234"));
    scriptAnswer(Button::Ok);
    save();
    ASSERT_EQ(shownBoxes().size(), 1u);
    EXPECT_TRUE(shownBoxes()[0].text.startsWith(QStringLiteral("Не удалось записать настройки.")))
        << shownBoxes()[0].text.toStdString();
    EXPECT_FALSE(ended());
    EXPECT_EQ(entry("Supplier:Name")->text(), QStringLiteral("ООО \"Новое\""));
    EXPECT_EQ(supplier().name, old.name);
    EXPECT_TRUE(accessCodeMatches(QStringLiteral("4759")));
    EXPECT_FALSE(accessCodeMatches(QStringLiteral("1234")));

    EXPECT_EQ(databaseAddressSetting(), QString());

    ASSERT_TRUE(changeAccessCode(QStringLiteral("4759"), QStringLiteral("1234")));
    EXPECT_TRUE(accessCodeMatches(QStringLiteral("1234")));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(SettingsForm, ShowsTheServerOfTheSettingAndWhereItsPasswordComesFrom) {
    qunsetenv(databaseVariable);
    EXPECT_EQ(entry("Database:Host")->text(), QString());
    EXPECT_EQ(entry("Database:Port")->text(), QStringLiteral("5432"));
    EXPECT_EQ(entry("Database:Name")->text(), QString());
    EXPECT_EQ(entry("Database:User")->text(), QString());
    const QString note = text("Database:Note")->text();
    for (const char* part : {".pgpass", "Пароль здесь не хранится", "следующего запуска"})
        EXPECT_TRUE(note.contains(QString::fromUtf8(part))) << part;
    EXPECT_TRUE(text("Database:Override")->text().contains(QStringLiteral("не задана")));

    ASSERT_TRUE(saveSettings(supplier(), QStringLiteral("postgresql://clerk@alpha:6543/bakery")));
    reopen();
    EXPECT_EQ(entry("Database:Host")->text(), QStringLiteral("alpha"));
    EXPECT_EQ(entry("Database:Port")->text(), QStringLiteral("6543"));
    EXPECT_EQ(entry("Database:Name")->text(), QStringLiteral("bakery"));
    EXPECT_EQ(entry("Database:User")->text(), QStringLiteral("clerk"));
    EXPECT_EQ(entry("Database:Host")->accessibleName(), QStringLiteral("Сервер:"));
}

// With LURM_DATABASE set, the form says that the variable, not the setting, applies;
// a password in the variable is not shown.
TEST_F(SettingsForm, SaysWhenTheVariableOverridesTheSetting) {
    qputenv(databaseVariable, "postgresql://lurm:secret@beta:5432/lurm");
    reopen();
    const QString told = text("Database:Override")->text();
    qunsetenv(databaseVariable);
    EXPECT_TRUE(told.contains(QStringLiteral("LURM_DATABASE"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("вместо этой настройки"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("postgresql://lurm:***@beta:5432/lurm")))
        << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("secret"))) << told.toStdString();
}

// The four fields are saved as one address (Enter presses "Сохранить"); an empty host
// means the tables of the working directory, whatever the other fields hold. A bad port,
// or a host without a database, is refused: the form stays open on the field and the
// setting stays as it was.
TEST_F(SettingsForm, SavesTheServerAsOneAddressAndRefusesABadPort) {
    struct Case {
        const char* host;
        const char* port;
        const char* database;
        const char* user;
        const char* saved;   // the setting afterwards, when saved
        const char* refused; // the field refused, else ""
        const char* message;
    };
    const char* portMessage = "Порт сервера базы данных должен быть числом от 1 до 65535.";
    const Case cases[] = {
        {"alpha", "5432", "lurm", "lurm", "postgresql://lurm@alpha:5432/lurm", "", ""},
        {" beta ", "6543", "bakery", "", "postgresql://beta:6543/bakery", "", ""},
        {"10.0.0.5", "1", "хлеб", "Иван", "", "", ""}, // read back below
        {"", "", "", "", "", "", ""},
        {"", "abc", "lurm", "lurm", "", "", ""},
        {"alpha", "0", "lurm", "", "", "Database:Port", portMessage},
        {"alpha", "65536", "lurm", "", "", "Database:Port", portMessage},
        {"alpha", "54x", "lurm", "", "", "Database:Port", portMessage},
        {"alpha", "", "lurm", "", "", "Database:Port", portMessage},
        {"alpha", "5432", "", "lurm", "", "Database:Name", "Укажите базу данных на сервере alpha."},
        {"al pha", "5432", "lurm", "", "", "Database:Host", "Адрес сервера базы данных не принят"},
    };
    const QString before = QStringLiteral("postgresql://old@gamma:5432/old");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + "|" + c.port + "|" + c.database + "|" + c.user);
        ASSERT_TRUE(saveSettings(supplier(), before));
        reopen();
        clearShownBoxes();
        typeInto(entry("Database:Host"), QString::fromUtf8(c.host));
        typeInto(entry("Database:Port"), QString::fromUtf8(c.port));
        typeInto(entry("Database:Name"), QString::fromUtf8(c.database));
        typeInto(entry("Database:User"), QString::fromUtf8(c.user));
        if (*c.refused)
            scriptAnswer(Button::Ok);
        QTest::keyClick(entry("Database:User"), Qt::Key_Return);
        settle();
        if (*c.refused) {
            ASSERT_EQ(shownBoxes().size(), 1u);
            EXPECT_TRUE(shownBoxes()[0].text.startsWith(QString::fromUtf8(c.message)))
                << shownBoxes()[0].text.toStdString();
            EXPECT_FALSE(ended());
            EXPECT_EQ(QApplication::focusWidget(), entry(c.refused));
            EXPECT_EQ(databaseAddressSetting(), before);
            continue;
        }
        EXPECT_TRUE(shownBoxes().empty());
        EXPECT_TRUE(ended());
        if (*c.saved || !*c.host) {
            EXPECT_EQ(databaseAddressSetting(), QString::fromUtf8(c.saved));
        } else {
            const std::optional<DatabaseAddress> a =
                DatabaseAddress::parse(databaseAddressSetting());
            ASSERT_TRUE(a.has_value()) << databaseAddressSetting().toStdString();
            EXPECT_EQ(*a,
                      (DatabaseAddress{QString::fromUtf8(c.host), QString(c.port).toInt(),
                                       QString::fromUtf8(c.database), QString::fromUtf8(c.user)}));
        }
    }
    // The requisites saved alongside are kept.
    EXPECT_EQ(supplier().name, defaultSupplier().name);
}

// Every text of the form is shown whole at its designed size, the notes broken into the
// lines they have, and no two controls of the form overlap but a section's frame and
// what it holds. With LURM_SCREENSHOT set, the form is saved as a picture there
// (docs/settings_form.png).
TEST_F(SettingsForm, EveryTextIsShownWholeAndNothingOverlaps) {
    qputenv(databaseVariable, "postgresql://lurm@server.bakery.lan:5432/lurm");
    reopen();
    qunsetenv(databaseVariable);
    settle();
    std::vector<QWidget*> placed;
    for (const auto& [number, widget] : window->controls()) {
        SCOPED_TRACE(number);
        if (qobject_cast<QTabWidget*>(widget) || !widget->isVisibleTo(window) ||
            widget->parentWidget() != window)
            continue;
        EXPECT_TRUE(window->rect().contains(widget->geometry()));
        for (QWidget* other : placed)
            EXPECT_FALSE(widget->geometry().intersects(other->geometry()))
                << LayoutWindow::numberOf(other);
        placed.push_back(widget);
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            const QRect room = label->contentsRect();
            if (label->wordWrap()) {
                EXPECT_LE(label->heightForWidth(label->width()), label->height())
                    << label->text().toStdString();
            } else {
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), room.width())
                    << label->text().toStdString();
            }
        } else if (auto* b = qobject_cast<QPushButton*>(widget)) {
            EXPECT_LE(b->fontMetrics().horizontalAdvance(plainText(b->text())), b->width() - 8);
        }
    }
    if (const QString path = qEnvironmentVariable("LURM_SCREENSHOT"); !path.isEmpty()) {
        EXPECT_TRUE(outerWindow(window)->grab().save(path));
    }
}

TEST(SettingsFormInFrame, SavedIdentificationShowsInTheFrameCaptionAndEndsTheSampleNote) {
    test::WorkDir dir;
    Frame frame;
    frame.show();
    setMdiArea(frame.area());
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QCoro::Task<void> running = settingsForm();
    settle();
    ASSERT_FALSE(frame.area()->subWindowList().isEmpty());
    auto* w = qobject_cast<LayoutWindow*>(frame.area()->subWindowList().first()->widget());
    ASSERT_NE(w, nullptr);
    QLineEdit* identification = nullptr;
    for (const auto& [number, widget] : w->controls())
        if (widget->property("lurmBind").toString() == QLatin1String("Supplier:Identification"))
            identification = qobject_cast<QLineEdit*>(widget);
    ASSERT_NE(identification, nullptr);
    // The requisites are still the sample's: the status line says so until they are saved.
    auto* note = frame.findChild<QLabel*>(QStringLiteral("settingsNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisibleTo(&frame));
    typeInto(identification, QStringLiteral("г. Ревда, ул. Мира, 3"));
    QTest::keyClick(identification, Qt::Key_Return); // Enter presses "Сохранить"
    settle();
    EXPECT_TRUE(running.isReady());
    EXPECT_TRUE(frame.windowTitle().endsWith(QStringLiteral("г. Ревда, ул. Мира, 3")));
    EXPECT_EQ(frame.windowTitle(), frameCaption());
    EXPECT_FALSE(note->isVisibleTo(&frame));
    setMdiArea(nullptr);
}

// The cut-off of a weekday typed in the form is the bakery's setting, shown again when
// the form opens, and removed by an empty time; a time or a number of days that is no
// such thing is refused at its field, and nothing is written.
TEST_F(SettingsForm, SavesTheCutOffOfEachWeekdayAndRefusesAWrongOne) {
    const auto cutOffSetting = [](int weekday) {
        SettingValues settings;
        EXPECT_EQ(readBakerySettings(settings), 0);
        const auto found = settings.find(orders::cutOffSettingName(weekday));
        return found == settings.end() ? QStringLiteral("none") : found->second;
    };
    typeInto(entry("CutOff:4:Time"), QStringLiteral("18:00"));
    typeInto(entry("CutOff:4:Days"), QStringLiteral("1"));
    typeInto(entry("CutOff:6:Time"), QStringLiteral("6:30"));
    save();
    EXPECT_TRUE(ended());
    EXPECT_EQ(cutOffSetting(4), QStringLiteral("1 18:00"));
    EXPECT_EQ(cutOffSetting(6), QStringLiteral("0 06:30"));
    EXPECT_EQ(cutOffSetting(1), QStringLiteral("none"));

    reopen();
    EXPECT_EQ(entry("CutOff:4:Time")->text(), QStringLiteral("18:00"));
    EXPECT_EQ(entry("CutOff:4:Days")->text(), QStringLiteral("1"));
    typeInto(entry("CutOff:6:Time"), QString());
    save();
    EXPECT_EQ(cutOffSetting(6), QStringLiteral("none"));
    EXPECT_EQ(cutOffSetting(4), QStringLiteral("1 18:00"));

    struct Case {
        const char* time;
        const char* days;
        const char* refused;
    };
    for (const Case& c : {Case{"25:00", "1", "CutOff:2:Time"}, Case{"18", "1", "CutOff:2:Time"},
                          Case{"18:00", "x", "CutOff:2:Days"}}) {
        SCOPED_TRACE(std::string(c.time) + " " + c.days);
        reopen();
        clearShownBoxes();
        typeInto(entry("CutOff:2:Time"), QString::fromUtf8(c.time));
        typeInto(entry("CutOff:2:Days"), QString::fromUtf8(c.days));
        scriptAnswer(Button::Ok);
        save();
        ASSERT_EQ(shownBoxes().size(), 1u);
        EXPECT_TRUE(shownBoxes()[0].text.startsWith(QStringLiteral("Срок приёма заявок")));
        EXPECT_FALSE(ended());
        EXPECT_EQ(QApplication::focusWidget(), entry(c.refused));
        EXPECT_EQ(cutOffSetting(2), QStringLiteral("none"));
    }
}
