// The choice of the record store at start, without windows: the server's address as it
// is read and refused, which of LURM_DATABASE and the setting names the server, how an
// address is shown in messages, and what installing the choice does when the server
// cannot be reached.

#include "data/back_end.h"
#include "data/database_address.h"
#include "data/postgres/postgres_store.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"

#include <gtest/gtest.h>
#include <tuple>

using namespace lurm;

void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

TEST(DatabaseAddress, GoodAddressesAreReadAndReadBack) {
    struct Case {
        const char* text;
        DatabaseAddress read;
    };
    const Case cases[] = {
        {"postgresql://lurm@host:5432/lurm", {"host", 5432, "lurm", "lurm"}},
        {"postgres://server.bakery.lan/bakery", {"server.bakery.lan", 5432, "bakery", ""}},
        {"  POSTGRESQL://clerk@10.0.0.5:6543/orders  ", {"10.0.0.5", 6543, "orders", "clerk"}},
        {"postgresql://u@[::1]:1/db", {"::1", 1, "db", "u"}},
        {"postgresql://u@h:65535/db", {"h", 65535, "db", "u"}},
        {"postgresql://Ivan%20P@h/d%20b", {"h", 5432, "d b", "Ivan P"}},
        {"postgresql://u:@h/db", {"h", 5432, "db", "u"}}, // an empty password is none
        // The socket directory of a server on this machine, for peer authentication.
        {"postgresql://lurm@%2Fvar%2Frun%2Fpostgresql/lurm",
         {"/var/run/postgresql", 5432, "lurm", "lurm"}},
        {"postgresql://%2ftmp%2Fpg%20sock:5433/db", {"/tmp/pg sock", 5433, "db", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString error = QStringLiteral("untouched");
        const std::optional<DatabaseAddress> a =
            DatabaseAddress::parse(QString::fromUtf8(c.text), &error);
        ASSERT_TRUE(a.has_value()) << error.toStdString();
        EXPECT_EQ(a->host, c.read.host);
        EXPECT_EQ(a->port, c.read.port);
        EXPECT_EQ(a->database, c.read.database);
        EXPECT_EQ(a->user, c.read.user);
        EXPECT_EQ(DatabaseAddress::parse(a->text()), a) << a->text().toStdString();
    }
    // Names that an address must encode come back as they were.
    const DatabaseAddress odd{"h", 5432, "хлеб и булки", "user@bakery"};
    EXPECT_EQ(DatabaseAddress::parse(odd.text()), odd) << odd.text().toStdString();
    EXPECT_EQ((DatabaseAddress{"h", 6543, "db", ""}.text()),
              QStringLiteral("postgresql://h:6543/db"));
}

TEST(DatabaseAddress, RefusesWhatIsNotAWholeAddressWithoutAPassword) {
    struct Case {
        const char* text;
        const char* why; // a part of the reason given
    };
    const Case cases[] = {
        {"", "это не адрес"},
        {"host:5432/lurm", "это не адрес"},
        {"mysql://u@host/db", "это не адрес"},
        {"postgresql:///lurm", "нужны сервер и база"},
        {"postgresql://u@host", "нужны сервер и база"},
        {"postgresql://u@host/", "нужны сервер и база"},
        {"postgresql://u@host/a/b", "нужны сервер и база"},
        {"postgresql://u:secret@host/db", ".pgpass"},
        {"postgresql://u@host/db?password=secret", ".pgpass"},
        {"postgresql://u@host/db?PASSWORD=secret", ".pgpass"},
        {"postgresql://u@host/db?sslmode=require", "параметры"},
        {"postgresql://u@host/db#top", "параметры"},
        {"postgresql://u@host:0/db", "от 1 до 65535"},
        {"postgresql://u@host:65536/db", "это не адрес"},
        {"postgresql://u@host:-1/db", "это не адрес"},
        {"postgresql://u@host:port/db", "это не адрес"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        EXPECT_EQ(DatabaseAddress::parse(QString::fromUtf8(c.text), &error), std::nullopt);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.why))) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("secret"))) << error.toStdString();
    }
}

TEST(BackEndChoice, AddressesAreShownWithoutTheirPassword) {
    struct Case {
        const char* given;
        const char* shown;
    };
    const Case cases[] = {
        {"postgresql://lurm@host:5432/lurm", "postgresql://lurm@host:5432/lurm"},
        {"postgresql://lurm:secret@host/lurm", "postgresql://lurm:***@host/lurm"},
        {" postgresql://lurm:s:e@c@host/lurm ", "postgresql://lurm:***@host/lurm"},
        {"postgresql://host:5432/lurm", "postgresql://host:5432/lurm"},
        {"postgresql://u@h/db?Password=secret&x=1", "postgresql://u@h/db?Password=***&x=1"},
        {"lurm:secret@host", "lurm:secret@host"}, // no address at all: nothing to find
    };
    for (const Case& c : cases)
        EXPECT_EQ(addressShown(QString::fromUtf8(c.given)), QString::fromUtf8(c.shown)) << c.given;
}

TEST(BackEndChoice, TheVariableComesBeforeTheSettingAndNeitherMeansTheWorkingDirectory) {
    using Source = BackEndChoice::Source;
    const QString a = QStringLiteral("postgresql://lurm@alpha:5432/lurm");
    const QString b = QStringLiteral("postgresql://lurm@beta/bakery");
    struct Case {
        const char* what;
        QString variable;
        QString setting;
        Source source;
        const char* host; // "": no server
    };
    const Case cases[] = {
        {"neither", {}, {}, Source::None, ""},
        {"blanks only", QStringLiteral("  "), QStringLiteral(" \t"), Source::None, ""},
        {"the variable", a, {}, Source::Variable, "alpha"},
        {"the setting", {}, b, Source::Setting, "beta"},
        {"both", a, b, Source::Variable, "alpha"},
        {"both, blanks around", QStringLiteral(" ") + a + QStringLiteral(" "), b, Source::Variable,
         "alpha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BackEndChoice choice = chooseBackEnd(c.variable, c.setting);
        EXPECT_FALSE(choice.refused()) << choice.refusal.toStdString();
        EXPECT_EQ(choice.source, c.source);
        EXPECT_EQ(choice.server.has_value(), *c.host != '\0');
        if (choice.server) {
            EXPECT_EQ(choice.server->host, QString::fromLatin1(c.host));
        }
    }
}

// A refused address never falls back to another source or to the working directory: the
// message names it (its password masked) and where it came from.
TEST(BackEndChoice, ARefusedAddressEndsTheStartWithAMessageNamingIt) {
    const QString good = QStringLiteral("postgresql://lurm@beta/bakery");
    struct Case {
        const char* what;
        QString variable;
        QString setting;
        const char* shown;
        const char* origin;
        const char* why;
    };
    const Case cases[] = {
        {"a bad variable, a good setting", QStringLiteral("postgresql://lurm@alpha:0/lurm"), good,
         "«postgresql://lurm@alpha:0/lurm»", "переменной окружения LURM_DATABASE", "от 1 до 65535"},
        {"a bad setting",
         {},
         QStringLiteral("alpha/lurm"),
         "«alpha/lurm»",
         "настройки database/address файла /home/clerk/lurm-settings.ini",
         "это не адрес"},
        {"a password",
         QStringLiteral("postgresql://lurm:secret@alpha/lurm"),
         {},
         "«postgresql://lurm:***@alpha/lurm»",
         "LURM_DATABASE",
         ".pgpass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BackEndChoice choice =
            chooseBackEnd(c.variable, c.setting, QStringLiteral("/home/clerk/lurm-settings.ini"));
        ASSERT_TRUE(choice.refused());
        EXPECT_EQ(choice.server, std::nullopt);
        const std::string text = choice.refusal.toStdString();
        for (const char* part : {c.shown, c.origin, c.why, "Программа закрывается"})
            EXPECT_TRUE(choice.refusal.contains(QString::fromUtf8(part))) << part << " in " << text;
        EXPECT_FALSE(choice.refusal.contains(QStringLiteral("secret"))) << text;
        Store::install(nullptr);
        EXPECT_EQ(installBackEnd(choice), choice.refusal);
        EXPECT_FALSE(Store::hasInstance());
    }
}

TEST(BackEndChoice, WithoutAServerTheTablesOfTheWorkingDirectoryAreInstalled) {
    Store::install(nullptr);
    EXPECT_EQ(installBackEnd(chooseBackEnd({}, {})), QString());
    ASSERT_TRUE(Store::hasInstance());
    EXPECT_EQ(&Store::instance(), &SqliteStore::instance());
    uninstallBackEnd();
    EXPECT_FALSE(Store::hasInstance());
}

// No store is used by default: a program that uses one before it installs it has a
// fault, and ends saying so, rather than writing tables where nobody asked for them.
TEST(BackEndChoiceDeathTest, AStoreUsedBeforeItIsInstalledEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Store::install(nullptr);
    EXPECT_DEATH(std::ignore = Store::instance().isOpen(Table::Region), "no store is installed");
}

// Nothing listens on port 1: the message names the address and gives the server's own
// error, and the store stays the one it was.
TEST(BackEndChoice, AServerOutOfReachIsToldWithItsErrorAndNothingIsInstalled) {
    const QString address = QStringLiteral("postgresql://lurm@127.0.0.1:1/lurm");
    const BackEndChoice choice = chooseBackEnd(address, {});
    ASSERT_TRUE(choice.server.has_value());
    StoreError expected;
    EXPECT_EQ(PostgresStore::connect(*choice.server, expected), nullptr);
    ASSERT_TRUE(expected.failed());

    Store::install(nullptr);
    const QString told = installBackEnd(choice);
    const std::string text = told.toStdString();
    EXPECT_TRUE(told.startsWith(QStringLiteral("Не удалось подключиться к серверу базы данных")))
        << text;
    EXPECT_TRUE(told.contains(QStringLiteral("«%1»").arg(address))) << text;
    EXPECT_TRUE(told.contains(QStringLiteral("LURM_DATABASE"))) << text;
    EXPECT_TRUE(told.contains(describe(expected))) << text;
    EXPECT_FALSE(Store::hasInstance());
}
