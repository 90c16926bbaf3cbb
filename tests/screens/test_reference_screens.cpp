// The reference data screens: the shop form's region lookup, the product form's price
// with VAT and its choices, the products list's digit locator and price-list button, and
// the pick lists, driven through their real windows.

#include "engine/form_engine.h"
#include "engine/list_engine.h"
#include "layouts/shop_form.h"
#include "screen_fixtures.h"
#include "screens/products.h"
#include "screens/raw_materials.h"
#include "screens/regions.h"
#include "screens/shops.h"
#include "shell/settings.h"
#include "users/shop_logins.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace lurm;
using namespace lurm::test;

// GoogleTest looks this overload up in the namespace of the argument's type, and QString lives in
// the global one, so it has to stay outside the unnamed namespace and `lurm`. With it a failed
// comparison prints the text itself as UTF-8.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

Store& store() {
    return Store::instance();
}

// Callers pass the names in alphabetical order, so the first and last rows of a pick list are the
// same whether it goes by name or by order of entry. Tests that press End or expect the first row
// highlighted lean on this.
void seedRegions(std::initializer_list<const char*> names) {
    for (const char* name : names)
        seed(Table::Region, [&](Record& r) { r.setText(REG::REGION, qs(name)); });
}

void seedProduct(int number, const QString& name) {
    seed(Table::Lurm, [&](Record& r) {
        r.setNumber(LUR::N, number);
        r.setText(LUR::LURM, name);
    });
}

// Opens the product form for a new product on `rec` (the caller's record, cleared) and
// waits for it.
LayoutWindow* newProductForm(QCoro::Task<Response>& form, Record& rec) {
    // The form writes what was saved into the caller's record, and tests read it after Completed,
    // so `rec` must stay alive until `form` has ended. The task goes out by reference because the
    // caller first drives the window and only then waits for the response.
    rec.clear();
    form = runForm(productForm(), Request::Insert, rec, nullptr);
    return waitForWindow(layout::productForm);
}

} // namespace

// ---- the shop form's region lookup -------------------------------------------------------

TEST(ShopForm, TheRegionPickListOpensAtOnceAndOnEveryEntryOfTheField) {
    WorkDir dir;
    Frame frame;
    seedRegions({"Восток", "Запад", "Центр"});
    seedShop("Ромашка", "Запад");
    Using shops(Table::Magazin);

    for (const Request request : {Request::Insert, Request::Change}) {
        SCOPED_TRACE(int(request));
        // A new shop has no region yet, so the pick list is expected at its first row, "Восток";
        // the existing shop's list must stand at "Запад" instead.
        const QString region = request == Request::Change ? qs("Запад") : QString();
        Record shop = request == Request::Change
                          ? takeRecord(Table::Magazin, MAG::MAG_KEY, MAG::MAGAZIN, qs("Ромашка"))
                          : Record(Table::Magazin);
        auto form = runForm(shopForm(), request, shop, nullptr);

        // At once, at the shop's region; "Закрыть" keeps the region.
        LayoutWindow* pick = waitForWindow(layout::regionPickList);
        ASSERT_NE(pick, nullptr);
        EXPECT_EQ(pick->windowTitle(), qs("Перечень районов"));
        EXPECT_EQ(highlighted(pick), region.isEmpty() ? qs("Восток") : region);
        click(pick, lastControl(pick));
        LayoutWindow* fw = waitForWindow(layout::shopForm);
        ASSERT_NE(fw, nullptr);
        EXPECT_EQ(shown(fw, 3), region);
        EXPECT_EQ(focused(), entry(fw, 3));
        // Proving that something does not open needs the pending events handled first; without
        // this a pick list still about to open would be missed by the count below.
        settle();
        EXPECT_EQ(openWindows(layout::regionPickList), 0) << "the pick list opened again";

        // Coming back to the form from another window gives the field the focus back
        // without opening the pick list.
        auto* other = new QLineEdit;
        // A plain line edit in a second child window takes the focus away without leaving the form
        // by Tab or mouse, which is the case that must not count as a new entry of the field.
        QMdiSubWindow* otherWindow = openChild(other);
        frame.area.setActiveSubWindow(otherWindow);
        ASSERT_TRUE(eventually([&] { return focused() == other; }));
        frame.area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(outerWindow(fw)));
        ASSERT_TRUE(eventually([&] { return focused() == entry(fw, 3); }));
        settle();
        EXPECT_EQ(openWindows(layout::regionPickList), 0) << "the pick list opened again";
        otherWindow->close();
        settle();
        // Closing the other window leaves the choice of the next active one to the MDI area, so
        // the form is activated explicitly before keys are sent to its fields.
        frame.area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(outerWindow(fw)));

        // Entering the field again by the keyboard opens it again; Select copies the region.
        QTest::keyClick(entry(fw, 3), Qt::Key_Tab);
        EXPECT_EQ(focused(), entry(fw, 5));
        QTest::keyClick(entry(fw, 5), Qt::Key_Backtab);
        pick = waitForWindow(layout::regionPickList);
        ASSERT_NE(pick, nullptr);
        // End moves to the last of the three regions, "Центр", which differs from both starting
        // values, so the copied text cannot be mistaken for one that was there before.
        QTest::keyClick(pick->control(1), Qt::Key_End);
        QTest::keyClick(pick->control(1), Qt::Key_Return);
        fw = waitForWindow(layout::shopForm);
        EXPECT_EQ(shown(fw, 3), qs("Центр"));
        settle();
        EXPECT_EQ(openWindows(layout::regionPickList), 0);

        // And by the mouse.
        QTest::mouseClick(entry(fw, 9), Qt::LeftButton);
        QTest::mouseClick(entry(fw, 3), Qt::LeftButton);
        pick = waitForWindow(layout::regionPickList);
        ASSERT_NE(pick, nullptr);
        // The list now opens at the region shown in the form, "Центр", not at the one in the
        // shop's record, which is still blank or "Запад".
        EXPECT_EQ(highlighted(pick), qs("Центр"));
        click(pick, lastControl(pick));
        fw = waitForWindow(layout::shopForm);
        EXPECT_EQ(shown(fw, 3), qs("Центр"));

        click(fw, 26); // "Отмена"
        EXPECT_EQ(QCoro::waitFor(form), Response::Cancelled);
        // The form showed "Центр" when it was cancelled, so the old value here means that the pick
        // went into the form's own copy and not into the caller's record.
        EXPECT_EQ(shop.text(MAG::REGION), region) << "a cancelled form leaves the caller's record";
    }
    // One shop with its first region remains: the cancelled Insert added no record and the
    // cancelled Change wrote nothing.
    EXPECT_EQ(texts(Table::Magazin, MAG::REGION), QStringList{qs("Запад")});
}

// Goes the whole way a clerk would: list, add button, region pick list, form, stored record, and
// back to the refreshed list.
TEST(ShopForm, SavesEveryFieldAndThePackagingFlag) {
    WorkDir dir;
    Frame frame;
    seedRegions({"Центр"});
    auto list = runList(shopsList());
    LayoutWindow* lw = waitForWindow(layout::shopsList);
    ASSERT_NE(lw, nullptr);
    click(lw, 3); // "Добавить"
    LayoutWindow* pick = waitForWindow(layout::regionPickList);
    ASSERT_NE(pick, nullptr);
    QTest::keyClick(pick->control(1), Qt::Key_Return); // the one region
    LayoutWindow* fw = waitForWindow(layout::shopForm);
    ASSERT_NE(fw, nullptr);
    EXPECT_EQ(fw->windowTitle(), qs("Добавить запись"));
    // Pairs of control number and text, in the same order as `fields` below, which is matched to
    // them by index; a row added here needs its field there and a new loop bound. The ИНН must
    // have a right control digit or the form would refuse it: for 7101000000 the weighted sum is
    // 14 + 4 + 3 = 21, 21 mod 11 is 10, and 10 mod 10 gives the last digit 0. The 20-digit account
    // number is too large for a 64-bit integer and is compared as text.
    const std::pair<int, const char*> typed[] = {
        {5, "Ромашка"},   {9, "ул. Ленина, 1"}, {11, "22-33-44"},   {13, "40702810000000000001"},
        {15, "Сбербанк"}, {17, "Тула"},         {19, "7101000000"}, {21, "52110"},
        {23, "12345678"}};
    for (const auto& [control, text] : typed)
        typeInto(fw, control, qs(text));
    QTest::mouseClick(fw->control(7), Qt::LeftButton);
    EXPECT_TRUE(fw->control<QCheckBox>(7)->isChecked());
    click(fw, 25);
    // The table is read only after the form has closed, since the save is finished by then.
    ASSERT_TRUE(waitForClosed(layout::shopForm));

    const std::vector<Record> stored = records(Table::Magazin);
    ASSERT_EQ(stored.size(), 1u);
    const Record& shop = stored[0];
    EXPECT_EQ(shop.text(MAG::REGION), qs("Центр"));
    EXPECT_EQ(shop.number(MAG::UPAKOVKA), 1);
    // The field at each index receives the text typed at the same index of `typed`: control 5 goes
    // to MAGAZIN, control 9 to ADREC, and so on.
    const int fields[] = {MAG::MAGAZIN, MAG::ADREC, MAG::TELEFON, MAG::PASH_SH, MAG::BANK,
                          MAG::VILL,    MAG::INN,   MAG::OKOHX,   MAG::OKPO};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(shop.text(fields[i]), qs(typed[i].second));
    // The list shows the new shop with its packaging flag and region.
    EXPECT_TRUE(eventually([&] { return listRows(lw) == QStringList{qs("Ромашка")}; }));
    EXPECT_EQ(listRows(lw, 1), QStringList{QStringLiteral("1")});
    EXPECT_EQ(listRows(lw, 2), QStringList{qs("Центр")});
    // The list is ended and waited for before `frame` and `dir` are destroyed, so its coroutine
    // does not outlive the window and the files it works on.
    click(lw, lastControl(lw));
    QCoro::waitFor(list);
}

// A mistyped ИНН would print on every invoice of the shop: the form checks its control
// digits as the field is left, and КПП beside it, which a sole trader has not, when the
// shop is saved.
TEST(ShopForm, TheTaxpayersNumbersAreCheckedAndTheDeliveryAddressIsKept) {
    WorkDir dir;
    Frame frame;
    seedRegions({"Центр"});
    Using shops(Table::Magazin);
    // A new shop's form, past its region pick list, with the name typed.
    const auto openForm = [](Record& shop, QCoro::Task<Response>& form) -> LayoutWindow* {
        form = runForm(shopForm(), Request::Insert, shop, nullptr);
        LayoutWindow* pick = waitForWindow(layout::regionPickList);
        // GoogleTest's fatal assertions need a function returning void, so a missing window is
        // reported as a null pointer and asserted by the caller.
        if (!pick)
            return nullptr;
        QTest::keyClick(pick->control(1), Qt::Key_Return);
        LayoutWindow* fw = waitForWindow(layout::shopForm);
        if (fw)
            typeInto(fw, 5, qs("Ромашка"));
        return fw;
    };

    // `control` is the field that must get the focus back and also selects how the check is set
    // off: 19, the ИНН, is checked on Tab, while 29, the КПП, is checked by "Ввод". `says` is only
    // a piece of the expected message.
    struct Refused {
        int control;
        const char* inn;
        const char* kpp;
        const char* says;
    };
    // The first two rows are one off in the last digit. For 7707083894 the weighted sum is 267,
    // and 267 mod 11 is 3, so only ...893 is right; for 500100732258 the last sum is 141, and 141
    // mod 11 is 9, so only ...259 is. Then come an ИНН of 8 digits, a КПП of 7, and a well-formed
    // КПП beside a 12-digit ИНН, which belongs to a sole trader.
    const Refused refused[] = {
        {19, "7707083894", "", "ИНН неверен: контрольная цифра"},
        {19, "500100732258", "", "ИНН неверен: контрольная цифра"},
        {19, "77070838", "", "10 цифр"},
        {29, "7707083893", "7736010", "9 знаков"},
        {29, "500100732259", "773601001", "индивидуального предпринимателя"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.inn);
        // Boxes shown for the previous row would otherwise be counted in the check for exactly one
        // box below.
        clearShownBoxes();
        Record shop(Table::Magazin);
        QCoro::Task<Response> form;
        LayoutWindow* fw = openForm(shop, form);
        ASSERT_NE(fw, nullptr);
        typeInto(fw, 19, qs(r.inn));
        // The answer is queued before the key or click that brings the box up, because the box has
        // to find it ready when it opens.
        scriptAnswer(Button::Ok);
        if (r.control == 19) {
            QTest::keyClick(entry(fw, 19), Qt::Key_Tab);
        } else {
            typeInto(fw, 29, qs(r.kpp));
            click(fw, 25); // "Ввод"
        }
        ASSERT_TRUE(eventually([&] { return shownBoxes().size() == 1; }));
        EXPECT_TRUE(shownBoxes()[0].text.contains(qs(r.says)))
            << shownBoxes()[0].text.toStdString();
        EXPECT_TRUE(eventually([&] { return focused() == entry(fw, r.control); }));
        // Cancel must get through although the refused number is still in its field; otherwise a
        // clerk could not leave the form without correcting it.
        click(fw, 26); // "Отмена"
        EXPECT_EQ(QCoro::waitFor(form), Response::Cancelled);
    }
    EXPECT_TRUE(records(Table::Magazin).empty());

    // A sole trader without КПП is saved, with where its goods go.
    clearShownBoxes();
    Record shop(Table::Magazin);
    QCoro::Task<Response> form;
    LayoutWindow* fw = openForm(shop, form);
    ASSERT_NE(fw, nullptr);
    typeInto(fw, 27, qs("ул. Складская, 1"));
    // This is the valid twin of the refused 500100732258. The КПП is left blank, which a 12-digit
    // ИНН allows, so no box may appear.
    typeInto(fw, 19, qs("500100732259"));
    click(fw, 25);
    ASSERT_EQ(QCoro::waitFor(form), Response::Completed);
    EXPECT_TRUE(shownBoxes().empty());
    const std::vector<Record> stored = records(Table::Magazin);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].text(MAG::INN), qs("500100732259"));
    EXPECT_EQ(stored[0].text(MAG::KPP), QString());
    EXPECT_EQ(stored[0].text(MAG::DOSTAVKA), qs("ул. Складская, 1"));
}

// ---- the product form --------------------------------------------------------------------

TEST(ProductForm, ThePriceWithVatFollowsThePriceAtOnce) {
    struct Case {
        const char* price;
        const char* withVat; // as shown; blank for zero
        qint64 storedCents;
    };
    // The rate is a new product's 10 %. So 1.23 gives 1.353 and shows 1.35, and 9.08 gives 9.988
    // and shows 9.99; one kopeck more, 9.09, would give 9.999 and round to 10.00, past the field's
    // limit.
    const Case cases[] = {
        {"2.50", "2.75", 275}, {"1.23", "1.35", 135}, // 1.353 rounded
        {"0", "", 0},          {"9.08", "9.99", 999}, // the highest price whose VAT price fits
        {"2,5", "2.75", 275},                         // a comma is the decimal point
    };
    WorkDir dir;
    Frame frame;
    Using products(Table::Lurm);
    int saved = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        Record stored(Table::Lurm);
        QCoro::Task<Response> form;
        LayoutWindow* w = newProductForm(form, stored);
        ASSERT_NE(w, nullptr);
        typeInto(w, 5, qs("Батон"));
        typeInto(w, 16, QString::fromUtf8(c.price));
        // Leaving the price field is what sets off the calculation. The focus is later expected in
        // control 20, since 18 only shows a value and is passed over by Tab.
        QTest::keyClick(entry(w, 16), Qt::Key_Tab);
        EXPECT_EQ(shown(w, 18), QString::fromUtf8(c.withVat));
        // A screen reader reads the shown value, described by its prompt.
        QAccessibleInterface* shownValue = QAccessible::queryAccessibleInterface(w->control(18));
        ASSERT_NE(shownValue, nullptr);
        if (*c.withVat) { // a blank one is left to its prompt
            EXPECT_EQ(shownValue->text(QAccessible::Name), QString::fromUtf8(c.withVat));
        }
        EXPECT_EQ(shownValue->text(QAccessible::Description), qs("Цена с НДС:"));
        EXPECT_EQ(focused(), entry(w, 20));
        click(w, 22);
        ASSERT_EQ(QCoro::waitFor(form), Response::Completed);
        ++saved;
        // Rounding to two places first makes the units whole kopecks, so 2.75 is compared as the
        // integer 275.
        EXPECT_EQ(stored.decimal(LUR::CENA).rounded(2).units(), c.storedCents);
    }
    // Each case must have added a record of its own; a form that overwrote the one before it would
    // leave fewer.
    EXPECT_EQ(records(Table::Lurm).size(), std::size_t(saved));
    EXPECT_TRUE(shownBoxes().empty());
}

TEST(ProductForm, APriceWhoseVatPriceDoesNotFitIsRefusedAndNothingIsCut) {
    WorkDir dir;
    Frame frame;
    Using products(Table::Lurm);
    Record rec(Table::Lurm);
    QCoro::Task<Response> form;
    LayoutWindow* w = newProductForm(form, rec);
    ASSERT_NE(w, nullptr);
    typeInto(w, 5, qs("Торт"));
    typeInto(w, 16, QStringLiteral("2.50"));
    QTest::keyClick(entry(w, 16), Qt::Key_Tab);
    // A known good value has to be in place first, so that the check after the refusal can tell an
    // untouched VAT price from one blanked or cut short.
    ASSERT_EQ(shown(w, 18), QStringLiteral("2.75"));

    // 9.09 with 10 % is 9.999, which rounds to 10.00 and is over the 9.99 named in the message.
    typeInto(w, 16, QStringLiteral("9.09"));
    scriptAnswer(Button::Ok);
    QTest::keyClick(entry(w, 16), Qt::Key_Tab);
    ASSERT_TRUE(eventually([&] { return focused() == entry(w, 16); }));
    ASSERT_EQ(shownBoxes().size(), 1u);
    EXPECT_TRUE(shownBoxes()[0].text.contains(QStringLiteral("9.99")));
    EXPECT_EQ(shown(w, 16), QStringLiteral("9.09"));
    EXPECT_EQ(shown(w, 18), QStringLiteral("2.75")) << "the VAT price stays as it was";

    // OK refuses it again: the form stays open and nothing is written.
    scriptAnswer(Button::Ok);
    click(w, 22);
    settle();
    EXPECT_EQ(shownBoxes().size(), 2u);
    EXPECT_NE(openWindow(layout::productForm), nullptr);
    EXPECT_EQ(focused(), entry(w, 16));
    EXPECT_TRUE(records(Table::Lurm).empty());

    // A price that fits is then saved with its VAT price.
    typeInto(w, 16, QStringLiteral("9.08"));
    click(w, 22);
    ASSERT_EQ(QCoro::waitFor(form), Response::Completed);
    const std::vector<Record> stored = records(Table::Lurm);
    ASSERT_EQ(stored.size(), 1u);
    // CENA1 holds the price without VAT and CENA the price with it: 9.08 × 1.10 = 9.988, stored as
    // 9.99.
    EXPECT_EQ(stored[0].decimal(LUR::CENA1).toString(), QStringLiteral("9.08"));
    EXPECT_EQ(stored[0].decimal(LUR::CENA).toString(), QStringLiteral("9.99"));
}

// The rate comes from the short list (0, 10, 22 and those the settings add), and the
// price with VAT follows it at once; a rate off the list is refused.
TEST(ProductForm, TheVatRateComesFromTheShortListAndThePriceWithVatFollowsIt) {
    WorkDir dir;
    Frame frame;
    // The extra rate is saved before the form opens, so that the form finds 5 in the settings when
    // it builds its list of rates.
    SupplierRequisites withFive = defaultSupplier();
    withFive.extraVatRates = QStringLiteral("5");
    ASSERT_TRUE(saveSettings(withFive, QString()));
    Using products(Table::Lurm);
    Record rec(Table::Lurm);
    QCoro::Task<Response> form;
    LayoutWindow* w = newProductForm(form, rec);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(shown(w, 24), QStringLiteral("10")) << "a new product's rate";
    typeInto(w, 5, qs("Торт"));
    typeInto(w, 16, QStringLiteral("2.50"));
    QTest::keyClick(entry(w, 16), Qt::Key_Tab);
    EXPECT_EQ(shown(w, 18), QStringLiteral("2.75"));

    const struct {
        const char* rate;
        const char* withVat;
    } rates[] = {{"22", "3.05"}, {"0", "2.50"}, {"5", "2.63"}}; // 2.625 rounded up
    for (const auto& r : rates) {
        SCOPED_TRACE(r.rate);
        typeInto(w, 24, QString::fromLatin1(r.rate));
        QTest::keyClick(entry(w, 24), Qt::Key_Tab);
        EXPECT_EQ(shown(w, 18), QString::fromLatin1(r.withVat));
    }
    // 18 is on no list; 9.09 at 22 % would not fit the VAT price's field (8.19 would).
    typeInto(w, 24, QStringLiteral("18"));
    scriptAnswer(Button::Ok);
    QTest::keyClick(entry(w, 24), Qt::Key_Tab);
    ASSERT_TRUE(eventually([&] { return shownBoxes().size() == 1; }));
    // The message names the built-in rates and the one from the settings in a single ascending
    // list, so 5 stands between 0 and 10.
    EXPECT_EQ(shownBoxes()[0].text, qs("Ставка НДС может быть только одной из: 0, 5, 10, 22 %."));
    EXPECT_EQ(focused(), entry(w, 24));
    // The rate is put right while the price is still 2.50, which fits at 22 %, so only the new
    // price can be the cause of the second box.
    typeInto(w, 24, QStringLiteral("22"));
    typeInto(w, 16, QStringLiteral("9.09"));
    scriptAnswer(Button::Ok);
    QTest::keyClick(entry(w, 16), Qt::Key_Tab);
    ASSERT_TRUE(eventually([&] { return shownBoxes().size() == 2; }));
    // The limit depends on the rate: 8.19 × 1.22 = 9.9918 rounds to 9.99 and fits, while 8.20 ×
    // 1.22 = 10.004 does not.
    EXPECT_TRUE(shownBoxes()[1].text.contains(QStringLiteral("не больше 8.19")))
        << shownBoxes()[1].text.toStdString();
    typeInto(w, 16, QStringLiteral("8.19"));
    click(w, 22);
    ASSERT_EQ(QCoro::waitFor(form), Response::Completed);
    const std::vector<Record> stored = records(Table::Lurm);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].number(LUR::NDS), 22);
    EXPECT_EQ(stored[0].decimal(LUR::CENA).toString(), QStringLiteral("9.99"));
}

TEST(ProductForm, TheChoicesStoreTheChosenText) {
    // The control numbers of the two round buttons to press, one for the grade and one for the
    // unit, and the exact texts expected in SORT and STYC.
    struct Case {
        int gradeRadio;
        int unitRadio;
        const char* grade;
        const char* unit;
    };
    // Only trailing blanks are dropped: " кГ" keeps its leading one, so comparing or trimming it
    // as "кГ" would not match what is stored. Between them the rows press each of the five
    // buttons.
    const Case cases[] = {
        {10, 14, "1с", "шт."}, // "1с " and "шт. " are kept without their trailing blank
        {12, 15, "р/п", " кГ"},
        {11, 14, "в/с", "шт."},
    };
    WorkDir dir;
    Frame frame;
    Using products(Table::Lurm);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        Record stored(Table::Lurm);
        QCoro::Task<Response> form;
        LayoutWindow* w = newProductForm(form, stored);
        ASSERT_NE(w, nullptr);
        typeInto(w, 5, qs("Хлеб"));
        for (const int radio : {c.gradeRadio, c.unitRadio}) // on the round button itself
            QTest::mouseClick(w->control(radio), Qt::LeftButton, {},
                              QPoint(6, w->control(radio)->height() / 2));
        click(w, 22);
        ASSERT_EQ(QCoro::waitFor(form), Response::Completed);
        EXPECT_EQ(stored.text(LUR::SORT), qs(c.grade));
        EXPECT_EQ(stored.text(LUR::STYC), qs(c.unit));

        // Changing the product shows the stored choices chosen.
        Record product(Table::Lurm);
        // Reading the record again by the row id the form left in `stored` makes the second half
        // start from what is in the table, not from values still in memory.
        ASSERT_EQ(store().reget(product, stored.rowId()), 0);
        auto change = runForm(productForm(), Request::Change, product, nullptr);
        w = waitForWindow(layout::productForm);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->control<QAbstractButton>(c.gradeRadio)->isChecked());
        EXPECT_TRUE(w->control<QAbstractButton>(c.unitRadio)->isChecked());
        click(w, 23);
        EXPECT_EQ(QCoro::waitFor(change), Response::Cancelled);
    }
}

// ---- lists -------------------------------------------------------------------------------

TEST(ProductsList, TypingADigitGoesToThatNumberOrTheNextHigherOne) {
    struct Case {
        std::vector<int> numbers;
        const char* expected;
    };
    // The first list has a 5 and typing it must land there; the second lacks it, so the locator
    // must go on to 6 and not stay at 4.
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6, 7}, "5"},
        {{1, 2, 3, 4, 6, 7, 8}, "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // A new working folder and frame for each case keep the products of the first list out of
        // the second; the row count below would be wrong otherwise.
        WorkDir dir;
        Frame frame;
        for (int n : c.numbers)
            seedProduct(n, qs("Изделие %1").arg(n));
        auto list = runList(productsList());
        LayoutWindow* lw = waitForWindow(layout::productsList);
        ASSERT_NE(lw, nullptr);
        // The digit is typed only once the rows are loaded, because the locator needs them to find
        // its place.
        ASSERT_TRUE(eventually([&] { return listRows(lw).size() == int(c.numbers.size()); }));
        EXPECT_EQ(lw->windowTitle(), qs("Корректировка хлебобулочных изделий"));
        QTest::keyClicks(lw->control(1), QStringLiteral("5"));
        EXPECT_TRUE(eventually([&] { return highlighted(lw) == QLatin1String(c.expected); }));
        // The record the list hands to its form is the one it went to.
        QTest::keyClick(lw->control(1), Qt::Key_Return, Qt::ControlModifier);
        LayoutWindow* fw = waitForWindow(layout::productForm);
        ASSERT_NE(fw, nullptr);
        EXPECT_EQ(shown(fw, 3), QLatin1String(c.expected));
        EXPECT_EQ(shown(fw, 5), qs("Изделие %1").arg(QLatin1String(c.expected)));
        click(fw, 23);
        ASSERT_TRUE(waitForClosed(layout::productForm));
        lw = waitForWindow(layout::productsList);
        click(lw, lastControl(lw));
        EXPECT_EQ(QCoro::waitFor(list), std::nullopt);
    }
}

TEST(PickLists, InsertDeleteAndCtrlEnterChangeNothing) {
    struct Case {
        layout::Layout window;
        // `at` is the text of the record to open the list at; an empty one leaves it at the first
        // row.
        std::function<QCoro::Task<std::optional<Record>>(QWidget*, const QString& at)> pick;
        layout::Layout form; // the update form that must not open
        Table table;
        int field;
    };
    const Case cases[] = {
        {layout::shopPickList, pickShop, layout::shopForm, Table::Magazin, MAG::MAGAZIN},
        {layout::productPickList, pickProduct, layout::productForm, Table::Lurm, LUR::LURM},
        {layout::regionPickList, pickRegion, layout::regionForm, Table::Region, REG::REGION},
    };
    WorkDir dir;
    Frame frame;
    seedRegions({"Восток", "Запад"});
    seedShop("Берёзка", "Восток");
    seedShop("Ромашка", "Запад");
    seedProduct(1, qs("Батон"));
    seedProduct(2, qs("Хлеб"));
    for (const Case& c : cases) {
        SCOPED_TRACE(layout::moduleOf(c.window).toStdString());
        // The column as it stands before the keys are pressed serves twice: to show that nothing
        // changed, and to name the second record, which Down must reach.
        const QStringList before = texts(c.table, c.field);
        auto pick = c.pick(nullptr, {});
        LayoutWindow* w = waitForWindow(c.window);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(eventually([&] { return listRows(w).size() == 2; }));
        // These controls exist in the window but must not be seen on a pick list; the keys below
        // then try the same changes without them.
        for (const int hidden : {3, 4, 5})
            EXPECT_FALSE(w->control(hidden)->isVisible());
        QWidget* list = w->control(1);
        QTest::keyClick(list, Qt::Key_Insert);
        QTest::keyClick(list, Qt::Key_Delete);
        QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier);
        // Lets a form or a question that the three keys might have started come up before the
        // checks that nothing did.
        settle();
        EXPECT_EQ(openWindows(c.form), 0);
        // The same window pointer, not just a window of the same layout: the pick list was neither
        // closed nor opened anew.
        EXPECT_EQ(openWindow(c.window), w);
        EXPECT_EQ(listRows(w).size(), 2);
        EXPECT_EQ(texts(c.table, c.field), before);

        // Enter picks the highlighted record.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        std::optional<Record> picked = QCoro::waitFor(pick);
        ASSERT_TRUE(picked.has_value());
        EXPECT_EQ(picked->text(c.field), before.value(1));

        // Opened at a record, Enter picks that one; the close box picks nothing.
        for (const bool pickIt : {true, false}) {
            auto again = c.pick(nullptr, before.value(1));
            w = waitForWindow(c.window);
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(eventually([&] { return listRows(w).size() == 2; }));
            if (pickIt)
                QTest::keyClick(w->control(1), Qt::Key_Return);
            else
                outerWindow(w)->close();
            picked = QCoro::waitFor(again);
            ASSERT_EQ(picked.has_value(), pickIt);
            if (pickIt) {
                EXPECT_EQ(picked->text(c.field), before.value(1));
            }
        }
    }
    // Counts for the whole loop: Delete did not even ask for a confirmation in one of the three
    // lists.
    EXPECT_TRUE(shownBoxes().empty());
}

TEST(ProductsList, ThePriceListButtonStartsADocumentAndTheListStaysUsable) {
    WorkDir dir;
    Frame frame;
    seedProduct(1, qs("Батон"));
    auto list = runList(productsList());
    LayoutWindow* lw = waitForWindow(layout::productsList);
    ASSERT_NE(lw, nullptr);
    ASSERT_TRUE(eventually([&] { return listRows(lw).size() == 1; }));
    auto* button = lw->control<QAbstractButton>(6);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), qs("Отпечатать ПРАЙС - ЛИСТ"));
    click(lw, 6);
    click(lw, 6);
    // Only the two documents are counted here; the list was started directly by `runList` and
    // waited for through its own task.
    EXPECT_EQ(runningScreens(), 2) << "two presses, two documents";
    EXPECT_TRUE(outerWindow(lw)->isEnabled());

    // The documents run on their own; the list goes on working meanwhile.
    QTest::keyClick(lw->control(1), Qt::Key_Insert);
    LayoutWindow* fw = waitForWindow(layout::productForm);
    ASSERT_NE(fw, nullptr);
    click(fw, 23);
    ASSERT_TRUE(waitForClosed(layout::productForm));
    // Closing the child windows ends the list and the documents together. Both waits must come
    // before `frame` and `dir` go out of scope, since the running screens use them.
    frame.area.closeAllSubWindows();
    QCoro::waitFor(list);
    QCoro::waitFor(allScreensEnded());
}

// "Доступ через сайт" of the shop form: a login given with a password shown once (and
// stored only as a hash), then blocked; the shop's record itself is not touched.
TEST(ShopForm, GivesTheShopALoginToTheOrderingPagesWithAPasswordShownOnce) {
    WorkDir dir;
    Frame frame;
    seedRegions({"Центр"});
    seedShop("Ромашка", "Центр");
    Using shops(Table::Magazin);
    Record shop = takeRecord(Table::Magazin, MAG::MAG_KEY, MAG::MAGAZIN, qs("Ромашка"));
    auto form = runForm(shopForm(), Request::Change, shop, nullptr);
    LayoutWindow* pick = waitForWindow(layout::regionPickList);
    ASSERT_NE(pick, nullptr);
    click(pick, lastControl(pick));
    LayoutWindow* fw = waitForWindow(layout::shopForm);
    ASSERT_NE(fw, nullptr);
    clearShownBoxes();
    click(fw, layout::shopFormWebAccess);
    QDialog* access = nullptr;
    // The dialog is a window of its own and not a child of the frame's area, so it is searched for
    // among the application's top-level widgets, by the start of its title.
    ASSERT_TRUE(eventually([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w);
                d && d->isVisible() && d->windowTitle().startsWith(qs("Доступ через сайт")))
                access = d;
        return access != nullptr;
    }));
    auto* login = access->findChild<QLineEdit*>();
    ASSERT_NE(login, nullptr);
    QTest::keyClicks(login, QStringLiteral("romashka"));
    QPushButton* give = nullptr;
    for (QPushButton* b : access->findChildren<QPushButton*>())
        if (b->text() == qs("Выдать доступ"))
            give = b;
    ASSERT_NE(give, nullptr);
    scriptAnswer(Button::Ok); // the clerk reads the password and closes the box
    QTest::mouseClick(give, Qt::LeftButton);
    ASSERT_TRUE(eventually([] { return !shownBoxes().empty(); }));
    const QString told = shownBoxes().back().text;
    // The password can be read only from this box, so it is taken out of the message as the run of
    // non-blank characters after the prompt. If the prompt were missing, the capture would be
    // empty and the length check below would fail.
    const auto password = QRegularExpression(qs("Пароль: (\\S+)")).match(told).captured(1);
    EXPECT_EQ(password.size(), 12) << told.toStdString();
    std::optional<users::ShopLogin> stored;
    ASSERT_EQ(users::readShopLogin(qs("Ромашка"), stored), 0);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->login, qs("romashka"));
    users::ShopLogin checked;
    // Logging in with the password just read shows that the stored hash belongs to the text the
    // clerk was given, which looking at the record alone could not prove.
    EXPECT_EQ(users::checkShopLogin(qs("romashka"), password, 1, checked),
              users::ShopLoginCheck::LoggedIn);
    for (const Record& r : records(Table::Sajt))
        EXPECT_FALSE(r.text(SAJ::PAROL).contains(password)) << "only its hash is stored";
    auto* blocked = access->findChild<QCheckBox*>();
    ASSERT_NE(blocked, nullptr);
    QTest::mouseClick(blocked, Qt::LeftButton);
    // The login is read again from the table until the flag is there, since the check box's own
    // state would not show that it was saved.
    ASSERT_TRUE(eventually([] {
        std::optional<users::ShopLogin> now;
        return !users::readShopLogin(qs("Ромашка"), now).failed() && now && now->blocked;
    }));
    // Closing the dialog lets the code that opened it run on, and `settle` gives it time to finish
    // while the form and the record still exist.
    access->accept();
    settle();
}
