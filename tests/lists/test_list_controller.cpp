// The list controller over a real table file, driven as the list window drives it: the
// locator, scrolling, the thumb, re-reading the page while another writer changes the
// table, and the forms' results, checked by the records the page ends up showing.

#include "../data/sqlite_file.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "lists/list_controller.h"
#include "work_dir.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace lurm;

// Texts in failure messages as text, not as a list of UTF-16 units.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

QString nameOf(const Record& r) {
    return r.text(REG::REGION);
}

// Two-letter names "AA", "AB", ... of letters only: the step alphabet has no digits.
QStringList letterNames(int n) {
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << QString(QChar(u'A' + i / 26)) + QChar(u'A' + i % 26);
    return names;
}

Record regionKey(const QString& name) {
    Record r(Table::Region);
    r.setText(REG::REGION, name);
    return r;
}

class ListControllerTest : public ::testing::Test {
protected:
    // The regions table of the store's directory, open, with these regions.
    void fill(const QStringList& names) {
        ASSERT_EQ(Store::instance().create(Table::Region), 0);
        ASSERT_EQ(Store::instance().open(Table::Region), 0);
        for (const QString& name : names) {
            Record r = regionKey(name);
            ASSERT_EQ(Store::instance().add(r), 0);
        }
    }

    // The regions list as a window of `rows` rows opens it.
    std::unique_ptr<ListController> openList(int rows, ListController::Setup setup = {}) {
        auto c = std::make_unique<ListController>(
            std::make_unique<ListPager>(Table::Region, REG::REG_KEY), std::move(setup));
        c->setVisibleRows(rows);
        const ListAnswer opened = c->refresh(false);
        EXPECT_EQ(opened.error, 0);
        EXPECT_TRUE(opened.show);
        return c;
    }

    static QString page(const ListController& c) {
        QStringList names;
        for (const PageRow& row : c.pager().rows())
            names << nameOf(row.record);
        return names.join(QLatin1Char(' '));
    }
    // The name on the row an answer highlights.
    static QString rowName(const ListController& c, const ListAnswer& a) {
        return a.row >= 0 && a.row < c.pager().rowCount() ? nameOf(c.pager().rows()[a.row].record)
                                                          : QString();
    }

    test::WorkDir dir;
};

} // namespace

TEST_F(ListControllerTest, LocatorGoesToTheFirstRecordAtOrAfterTheTypedLetter) {
    fill({QStringLiteral("Алтай"), QStringLiteral("Береза"), QStringLiteral("Бор"),
          QStringLiteral("Быково"), QStringLiteral("Вега"), QStringLiteral("Гора"),
          QStringLiteral("Дон"), QStringLiteral("Ель")});
    auto c = openList(3);
    struct Step {
        QString typed;
        QString page;
        QString highlighted;
    };
    const Step steps[] = {
        {QStringLiteral("б"), QStringLiteral("Береза Бор Быково"), QStringLiteral("Береза")},
        // The same letter again, in either case, walks the names that begin with it...
        {QStringLiteral("Б"), QStringLiteral("Береза Бор Быково"), QStringLiteral("Бор")},
        {QStringLiteral("б"), QStringLiteral("Береза Бор Быково"), QStringLiteral("Быково")},
        // ... and after the last of them goes back to the first.
        {QStringLiteral("б"), QStringLiteral("Береза Бор Быково"), QStringLiteral("Береза")},
        {QStringLiteral("г"), QStringLiteral("Гора Дон Ель"), QStringLiteral("Гора")},
        {QStringLiteral("В"), QStringLiteral("Вега Гора Дон"), QStringLiteral("Вега")},
        // No name at or after it: the last page, at the last name.
        {QStringLiteral("я"), QStringLiteral("Гора Дон Ель"), QStringLiteral("Ель")},
    };
    for (const Step& s : steps) {
        const ListAnswer a = c->locate(s.typed.at(0));
        EXPECT_EQ(a.error, 0) << s.typed.toStdString();
        EXPECT_TRUE(a.show) << s.typed.toStdString();
        EXPECT_EQ(page(*c), s.page) << s.typed.toStdString();
        EXPECT_EQ(rowName(*c, a), s.highlighted) << s.typed.toStdString();
    }
}

TEST_F(ListControllerTest, ScrollingByPagesToTheEndAndBackMovesTheThumbAlong) {
    fill(letterNames(200)); // "AA" ... "HR"
    auto c = openList(5);
    enum class Thumb { Top, Between, Bottom };
    struct Step {
        Scroll how;
        int times;
        const char* page;
        const char* highlighted;
        Thumb thumb;
    };
    const Step steps[] = {
        {Scroll::PageDown, 1, "AF AG AH AI AJ", "AF", Thumb::Between},
        {Scroll::LineDown, 3, "AF AG AH AI AJ", "AI", Thumb::Between}, // the wheel's lines
        {Scroll::Bottom, 1, "HN HO HP HQ HR", "HR", Thumb::Bottom},
        {Scroll::LineDown, 1, "HN HO HP HQ HR", "HR", Thumb::Bottom},
        {Scroll::PageUp, 1, "HI HJ HK HL HM", "HM", Thumb::Between},
        {Scroll::PageDown, 2, "HN HO HP HQ HR", "HR", Thumb::Bottom}, // stops at the end
        {Scroll::Top, 1, "AA AB AC AD AE", "AA", Thumb::Top},
        {Scroll::LineUp, 1, "AA AB AC AD AE", "AA", Thumb::Top},
    };
    for (const Step& s : steps) {
        const ListAnswer a = c->scroll(s.how, s.times);
        ASSERT_EQ(a.error, 0) << s.page;
        EXPECT_TRUE(a.show) << s.page;
        EXPECT_EQ(page(*c), QString::fromLatin1(s.page));
        EXPECT_EQ(rowName(*c, a), QString::fromLatin1(s.highlighted));
        c->followHighlighted(); // as the window does once the move is shown
        EXPECT_EQ(nameOf(c->current()), QString::fromLatin1(s.highlighted));
        switch (s.thumb) {
        case Thumb::Top:
            EXPECT_EQ(c->thumb(), 0) << s.page;
            break;
        case Thumb::Between:
            EXPECT_GT(c->thumb(), 0) << s.page;
            EXPECT_LT(c->thumb(), 100) << s.page;
            break;
        case Thumb::Bottom:
            EXPECT_EQ(c->thumb(), 100) << s.page;
            break;
        }
    }
}

TEST_F(ListControllerTest, ThumbLetGoSeeksTheRecordOfItsStep) {
    const QStringList names = letterNames(200); // "AA" ... "HR"
    fill(names);
    auto c = openList(10);
    ASSERT_TRUE(c->steps().isBuilt());
    // The first name not less than a step's key value, as the store orders the keys.
    auto firstAtOrAfter = [&](const QString& key) {
        for (const QString& name : names)
            if (name >= key)
                return name;
        return names.last();
    };
    int previousThumb = 0;
    for (int position : {0, 1, 2, 37, 50, 99, 100}) {
        const ListAnswer a = c->releaseThumb(position);
        ASSERT_EQ(a.error, 0) << position;
        EXPECT_TRUE(a.show) << position;
        const QString expected = position <= 1    ? names.first()
                                 : position < 100 ? firstAtOrAfter(c->steps().text(position))
                                                  : names.last();
        EXPECT_EQ(rowName(*c, a), expected) << position;
        // Letting go further down never leaves the thumb higher up; the ends are the ends.
        c->followHighlighted();
        EXPECT_GE(c->thumb(), previousThumb) << position;
        if (position <= 1 || position == 100) {
            EXPECT_EQ(c->thumb(), position <= 1 ? 0 : 100) << position;
        }
        previousThumb = c->thumb();
    }
}

TEST_F(ListControllerTest, ReReadKeepsTheHighlightedRecordOrGoesToItsNeighbour) {
    using Writer = std::function<void(std::int64_t rowId)>;
    // Another station deletes the record through a connection of its own.
    const Writer deleteElsewhere = [](std::int64_t rowId) {
        const QString path = SqliteStore::instance().directory() + QLatin1Char('/') +
                             SqliteStore::instance().fileName(Table::Region);
        test::SqliteFile file(path);
        ASSERT_EQ(file.exec(QStringLiteral("DELETE FROM \"%1\" WHERE rowid = %2")
                                .arg(file.objects("table").first())
                                .arg(rowId)),
                  SQLITE_OK)
            << qPrintable(file.lastError());
    };
    // Another window of this station renames it.
    const Writer rename = [](std::int64_t rowId) {
        Record r(Table::Region);
        ASSERT_EQ(Store::instance().reget(r, rowId), 0);
        r.setText(REG::REGION, QStringLiteral("R10A"));
        ASSERT_EQ(Store::instance().put(r), 0);
    };
    struct Case {
        const char* what;
        const char* highlighted; // before the re-read
        Writer write;
        const char* page;
        const char* after;
    };
    const Case cases[] = {
        {"unchanged", "R03", nullptr, "R03 R04 R05 R06 R07", "R03"},
        {"renamed", "R03", rename, "R09 R10 R10A R11 R12", "R10A"},
        {"deleted", "R03", deleteElsewhere, "R04 R05 R06 R07 R08", "R04"},
        {"the last deleted", "R12", deleteElsewhere, "R07 R08 R09 R10 R11", "R11"},
    };
    for (const Case& k : cases) {
        test::WorkDir fresh;
        QStringList names;
        for (int i = 1; i <= 12; ++i)
            names << QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0'));
        fill(names);
        // Opened as a pick list at the record, so that it is the highlighted one.
        const QString highlighted = QString::fromLatin1(k.highlighted);
        auto c = openList(5, {.openAt = regionKey(highlighted), .opensAtRecord = true});
        ASSERT_EQ(nameOf(c->current()), highlighted) << k.what;
        if (k.write)
            k.write(c->current().rowId());

        const ListAnswer a = c->refresh(true);
        ASSERT_EQ(a.error, 0) << k.what;
        EXPECT_TRUE(a.show) << k.what;
        EXPECT_EQ(page(*c), QString::fromLatin1(k.page)) << k.what;
        EXPECT_EQ(rowName(*c, a), QString::fromLatin1(k.after)) << k.what;
        EXPECT_EQ(nameOf(c->current()), QString::fromLatin1(k.after)) << k.what;
    }
}

TEST_F(ListControllerTest, FailedReadIsAnsweredWithItsErrorCodeAndNothingToShow) {
    fill(letterNames(30));
    struct Case {
        const char* what;
        std::function<ListAnswer(ListController&)> step;
    };
    const Case cases[] = {
        {"page down", [](ListController& c) { return c.scroll(Scroll::PageDown); }},
        {"to the end", [](ListController& c) { return c.scroll(Scroll::Bottom); }},
        {"locator", [](ListController& c) { return c.locate(QChar(u'B')); }},
        {"thumb", [](ListController& c) { return c.releaseThumb(50); }},
        {"re-read", [](ListController& c) { return c.refresh(true); }},
        {"after a form",
         [](ListController& c) { return c.afterForm(Request::Change, Response::Cancelled); }},
    };
    for (const Case& k : cases) {
        if (!Store::instance().isOpen(Table::Region)) {
            ASSERT_EQ(Store::instance().open(Table::Region), 0);
        }
        auto c = openList(5);
        // Something else in the program closes the table under the list.
        ASSERT_EQ(Store::instance().close(Table::Region), 0);
        const ListAnswer a = k.step(*c);
        EXPECT_EQ(a.error, Err::NotOpen) << k.what;
        EXPECT_FALSE(a.show) << k.what;
    }
}

TEST_F(ListControllerTest, FailedReloadStepIsAnsweredWithItsErrorAndNothingToShow) {
    fill(letterNames(3));
    auto c = openList(5);
    c->setReloadStep([] { return StoreError{Err::Locked, QStringLiteral("File Is Locked")}; });
    const ListAnswer a = c->refresh(true);
    EXPECT_EQ(a.error, Err::Locked);
    EXPECT_FALSE(a.show);
}

TEST_F(ListControllerTest, EmptyTableLeavesEveryStepWithNothingToDo) {
    fill({});
    auto c = openList(5);
    EXPECT_TRUE(c->isEmpty());
    EXPECT_EQ(c->pager().highlighted(), -1);
    for (const ListAnswer& a :
         {c->scroll(Scroll::PageDown), c->locate(QChar(u'A')), c->releaseThumb(50)}) {
        EXPECT_EQ(a.error, 0);
        EXPECT_FALSE(a.show);
    }
}

TEST_F(ListControllerTest, OpensAtTheTopOrAPickListAtTheRecordItWasGiven) {
    fill(letterNames(20));
    const Record at = regionKey(QStringLiteral("AH"));
    struct Case {
        bool pickList;
        std::optional<Record> openAt;
        const char* highlighted;
    };
    const Case cases[] = {
        {false, std::nullopt, "AA"},
        {false, at, "AA"}, // only a pick list opens at its record
        {true, std::nullopt, "AA"},
        {true, at, "AH"},
    };
    for (const Case& k : cases) {
        auto c = openList(5, {.openAt = k.openAt, .opensAtRecord = k.pickList});
        EXPECT_EQ(nameOf(c->current()), QString::fromLatin1(k.highlighted)) << k.pickList;
    }
}

TEST_F(ListControllerTest, AfterAFormThePageShowsWhatTheFormDid) {
    struct Case {
        const char* what;
        Request request;
        // The form's work on the list's record; gives its response.
        std::function<Response(Record&)> form;
        const char* page;
        const char* highlighted;
    };
    const Case cases[] = {
        {"inserted", Request::Insert,
         [](Record& rec) {
             rec.setText(REG::REGION, QStringLiteral("AGA"));
             return Store::instance().add(rec) == 0 ? Response::Completed : Response::Cancelled;
         },
         "AGA AH AI AJ AK", "AGA"},
        {"deleted", Request::Delete,
         [](Record& rec) {
             return Store::instance().remove(rec) == 0 ? Response::Completed : Response::Cancelled;
         },
         "AA AB AD AE AF", "AD"}, // the row after the deleted one
        {"cancelled", Request::Change, [](Record&) { return Response::Cancelled; },
         "AA AB AC AD AE", "AC"},
    };
    for (const Case& k : cases) {
        test::WorkDir fresh;
        fill(letterNames(12)); // "AA" ... "AL"
        auto c = openList(5);
        c->highlightRow(2); // "AC"
        ASSERT_TRUE(c->takeHighlighted()) << k.what;
        if (k.request == Request::Insert)
            c->current().clear(); // as the window hands a form an insert
        const Response response = k.form(c->current());
        const ListAnswer a = c->afterForm(k.request, response);
        ASSERT_EQ(a.error, 0) << k.what;
        EXPECT_TRUE(a.show) << k.what;
        EXPECT_EQ(page(*c), QString::fromLatin1(k.page)) << k.what;
        EXPECT_EQ(rowName(*c, a), QString::fromLatin1(k.highlighted)) << k.what;
    }
}
