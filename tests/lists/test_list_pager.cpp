// The page of a list over a real table file: scrolling, paging, locating and the
// refresh manners, checked by the names the page ends up showing.

#include "data/filter.h"
#include "data/store.h"
#include "lists/list_pager.h"
#include "work_dir.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace lurm;

namespace {

class ListPagerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Store::instance().create(Table::Region), 0); }

    void open() { ASSERT_EQ(Store::instance().open(Table::Region), 0); }

    // Regions "R01" ... "Rnn".
    void addRegions(int n) {
        open();
        for (int i = 1; i <= n; ++i)
            addRegion(QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0')));
    }
    Record addRegion(const QString& name) {
        Record r(Table::Region);
        r.setText(REG::REGION, name);
        EXPECT_EQ(Store::instance().add(r), 0);
        return r;
    }

    static QString page(const ListPager& p) {
        QStringList names;
        for (const PageRow& row : p.rows())
            names << row.record.text(REG::REGION);
        return names.join(QLatin1Char(' '));
    }
    static QString highlighted(const ListPager& p) {
        const PageRow* row = p.highlightedRow();
        return row ? row->record.text(REG::REGION) : QString();
    }
    static Record key(const QString& name) {
        Record r(Table::Region);
        r.setText(REG::REGION, name);
        return r;
    }

    test::WorkDir dir;
};

} // namespace

TEST_F(ListPagerTest, EmptyTableGivesEmptyPageAndClearedRecord) {
    open();
    Record highlightedRecord(Table::Region);
    highlightedRecord.setText(REG::REGION, QStringLiteral("stale"));
    ListPager p(Table::Region, REG::REG_KEY);
    p.setVisibleRows(5);
    ASSERT_EQ(p.refreshFromTop(), 0);
    EXPECT_TRUE(p.isEmpty());
    EXPECT_EQ(p.highlighted(), -1);
    p.copyHighlighted(highlightedRecord);
    EXPECT_EQ(highlightedRecord.text(REG::REGION), QString());
    EXPECT_EQ(p.scrollDown(), 0);
    EXPECT_EQ(p.pageDown(), 0);
    EXPECT_TRUE(p.isEmpty());
}

TEST_F(ListPagerTest, FewerRowsThanVisibleAndExactlyAsMany) {
    for (int n : {3, 5}) {
        test::WorkDir fresh;
        ASSERT_EQ(Store::instance().create(Table::Region), 0);
        addRegions(n);
        ListPager p(Table::Region, REG::REG_KEY);
        p.setVisibleRows(5);
        ASSERT_EQ(p.refreshFromTop(), 0);
        EXPECT_EQ(p.rowCount(), n);
        EXPECT_EQ(p.isFull(), n == 5);
        EXPECT_EQ(highlighted(p), QStringLiteral("R01"));
    }
}

TEST_F(ListPagerTest, ScrollingAndPagingAtTheEnds) {
    addRegions(12);
    ListPager p(Table::Region, REG::REG_KEY);
    p.setVisibleRows(5);
    ASSERT_EQ(p.refreshFromTop(), 0);
    EXPECT_EQ(page(p), QStringLiteral("R01 R02 R03 R04 R05"));

    struct Step {
        StoreError (ListPager::*op)();
        const char* page;
        const char* highlighted;
    };
    const Step steps[] = {
        {&ListPager::scrollDown, "R01 R02 R03 R04 R05", "R02"},
        {&ListPager::pageDown, "R06 R07 R08 R09 R10", "R07"},
        {&ListPager::pageDown, "R08 R09 R10 R11 R12", "R12"},   // ended after 2: highlight moves 3
        {&ListPager::scrollDown, "R08 R09 R10 R11 R12", "R12"}, // nothing after the last row
        {&ListPager::pageDown, "R08 R09 R10 R11 R12", "R12"},
        {&ListPager::scrollUp, "R08 R09 R10 R11 R12", "R11"},
        {&ListPager::scrollTop, "R01 R02 R03 R04 R05", "R01"},
        {&ListPager::scrollUp, "R01 R02 R03 R04 R05", "R01"},
        {&ListPager::scrollBottom, "R08 R09 R10 R11 R12", "R12"},
        {&ListPager::pageUp, "R03 R04 R05 R06 R07", "R07"},
        {&ListPager::pageUp, "R01 R02 R03 R04 R05", "R02"}, // ended after 2: up by 3
    };
    for (const Step& s : steps) {
        ASSERT_EQ((p.*s.op)(), 0);
        EXPECT_EQ(page(p), QString::fromLatin1(s.page));
        EXPECT_EQ(highlighted(p), QString::fromLatin1(s.highlighted));
        Record highlightedRecord(Table::Region);
        p.copyHighlighted(highlightedRecord);
        EXPECT_EQ(highlightedRecord.text(REG::REGION), QString::fromLatin1(s.highlighted));
    }
}

TEST_F(ListPagerTest, ScrollDownAtLastRowSlidesThePage) {
    addRegions(8);
    ListPager p(Table::Region, REG::REG_KEY);
    p.setVisibleRows(5);
    ASSERT_EQ(p.refreshFromTop(), 0);
    p.setHighlighted(4);
    ASSERT_EQ(p.scrollDown(), 0);
    EXPECT_EQ(page(p), QStringLiteral("R02 R03 R04 R05 R06"));
    EXPECT_EQ(highlighted(p), QStringLiteral("R06"));
}

TEST_F(ListPagerTest, LocateByKeyValue) {
    addRegions(12);
    ListPager p(Table::Region, REG::REG_KEY);
    p.setVisibleRows(5);
    struct Case {
        const char* key;
        const char* page;
        const char* highlighted;
    };
    for (const Case& c : {Case{"R03", "R03 R04 R05 R06 R07", "R03"},
                          Case{"r04", "R04 R05 R06 R07 R08", "R04"}, // the key ignores case
                          Case{"R10", "R08 R09 R10 R11 R12", "R10"}, // among the last page
                          Case{"R055", "R06 R07 R08 R09 R10", "R06"},
                          Case{"Z", "R08 R09 R10 R11 R12", "R12"}, // after the last: the end
                          Case{"", "R01 R02 R03 R04 R05", "R01"}}) {
        ASSERT_EQ(p.locateByKeyValue(key(QString::fromLatin1(c.key))), 0) << c.key;
        EXPECT_EQ(page(p), QString::fromLatin1(c.page)) << c.key;
        EXPECT_EQ(highlighted(p), QString::fromLatin1(c.highlighted)) << c.key;
    }
}

TEST_F(ListPagerTest, InsertedRecordIsLocatedByPositionAmongDuplicates) {
    addRegions(12);
    ListPager p(Table::Region, REG::REG_KEY);
    p.setVisibleRows(5);
    const Record middle = addRegion(QStringLiteral("R05")); // a second "R05", after the first
    ASSERT_EQ(p.locateByPosition(middle), 0);
    EXPECT_EQ(page(p), QStringLiteral("R05 R06 R07 R08 R09"));
    EXPECT_EQ(p.highlightedRow()->record.rowId(), middle.rowId());

    const Record late = addRegion(QStringLiteral("R11"));
    ASSERT_EQ(p.locateByPosition(late), 0);
    EXPECT_EQ(page(p), QStringLiteral("R09 R10 R11 R11 R12"));
    EXPECT_EQ(p.highlightedRow()->record.rowId(), late.rowId());
}

TEST_F(ListPagerTest, DeletingRowsRefreshesFromThePage) {
    addRegions(6);
    ListPager p(Table::Region, REG::REG_KEY);
    p.setVisibleRows(5);
    ASSERT_EQ(p.scrollBottom(), 0); // empty page: nothing happens
    ASSERT_EQ(p.refreshFromTop(), 0);
    ASSERT_EQ(p.scrollBottom(), 0);
    EXPECT_EQ(page(p), QStringLiteral("R02 R03 R04 R05 R06"));

    // Delete the last row: the new last row is highlighted.
    Record last = p.highlightedRow()->record;
    ASSERT_EQ(Store::instance().remove(last), 0);
    p.removeHighlightedRow();
    ASSERT_EQ(p.refreshFromPage(), 0);
    EXPECT_EQ(page(p), QStringLiteral("R01 R02 R03 R04 R05"));
    EXPECT_EQ(highlighted(p), QStringLiteral("R05"));

    // Delete in the middle: the row that followed is highlighted.
    p.setHighlighted(1);
    Record second = p.highlightedRow()->record;
    ASSERT_EQ(Store::instance().remove(second), 0);
    p.removeHighlightedRow();
    ASSERT_EQ(p.refreshFromPage(), 0);
    EXPECT_EQ(page(p), QStringLiteral("R01 R03 R04 R05"));
    EXPECT_EQ(highlighted(p), QStringLiteral("R03"));
}

TEST_F(ListPagerTest, DeletingTheOnlyRecordLeavesAnEmptyPage) {
    addRegions(1);
    ListPager p(Table::Region, REG::REG_KEY);
    p.setVisibleRows(5);
    ASSERT_EQ(p.refreshFromTop(), 0);
    Record only = p.highlightedRow()->record;
    ASSERT_EQ(Store::instance().remove(only), 0);
    p.removeHighlightedRow();
    ASSERT_EQ(p.refreshFromPage(), 0);
    EXPECT_TRUE(p.isEmpty());
}

TEST_F(ListPagerTest, FirstAndLastFollowTheFilter) {
    addRegions(9);
    ListPager p(Table::Region, REG::REG_KEY,
                compileFilter(QStringLiteral("REG:region <> 'R09'"), Table::Region).filter);
    p.setVisibleRows(3);
    Record first(Table::Region), last(Table::Region);
    ASSERT_EQ(p.firstAndLast(first, last), 0);
    EXPECT_EQ(first.text(REG::REGION), QStringLiteral("R01"));
    EXPECT_EQ(last.text(REG::REGION), QStringLiteral("R08"));
}
