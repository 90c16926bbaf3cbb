#include "screens/returns_sheet.h"

#include "data/actor.h"
#include "data/bakery_settings.h"
#include "data/filter.h"
#include "data/places.h"
#include "data/store.h"
#include "data/warnings.h"
#include "orders/returns.h"
#include "preview/report_run.h"
#include "reports/correction_invoice.h"
#include "reports/delivery_note.h"
#include "screens/day_sheet_model.h"
#include "screens/parameter_dialogs.h"
#include "screens/window_documents.h"
#include "text/dates.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace lurm {

namespace {

const QString caption = QStringLiteral("Возвраты дня");

SheetLook returnsLook(const Parameters& window) {
    return {.caption = caption,
            .title = QStringLiteral("Возвраты дня %1 (таблица)").arg(dayText(window.data)),
            .positionSection = QStringLiteral("VozvratTab"),
            .countsText = QStringLiteral("Магазинов: %1    Возвратов: %2"),
            .cellSample = QStringLiteral("999/9999"),
            .unsavedQuestion =
                QStringLiteral("Изменения в возвратах магазинов %1 не сохранены. Сохранить их?"),
            .offersLastTime = false,
            // A return of nothing is saved as such: the shop's day is then without one.
            .deletesBlankRows = false};
}

QString word(Table t) {
    return QString::fromLatin1(tableDef(t).word);
}

int whole(const Decimal& d) {
    return int(d.rounded(0).units());
}

} // namespace

ReturnsSheet::ReturnsSheet(const Parameters& window, QWidget* parent)
    : DaySheet(window, returnsLook(window), parent) {
    // The documents of the current row's shop; the keyboard stays in the sheet.
    const auto button = [this](const QString& text, Document document) {
        auto* b = new QPushButton(text, this);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, document] {
            auto task = print(document);
            Q_UNUSED(task); // runs on by itself
        });
        topRow()->insertWidget(topRow()->count() - 1, b);
    };
    button(QStringLiteral("Накладная на &возврат"), Document::ReturnNote);
    button(QStringLiteral("&Корректировочный счет-фактура"), Document::CorrectionInvoice);
}

StoreError ReturnsSheet::readRecords(std::vector<SheetRow>& rows,
                                     const QHash<QString, int>& rowOfShop) {
    const Parameters& window = parameters();
    for (SheetRow& row : rows) {
        row.returned =
            orders::ShopReturn{.shop = row.shop, .region = row.region, .date = window.data};
        row.delivered.emplace();
    }
    const FilterVariables variables = parameterVariables(window);
    // What each shop was delivered: its order lines of the day, at the places.
    {
        View lines(Table::Prais, PRA::MAG_KEY,
                   compileFilter(orders::dayLines(), Table::Prais, variables).filter);
        Record line(Table::Prais);
        StoreError code = lines.set();
        while (code == Err::None && (code = lines.next(line)) == Err::None) {
            const auto at = rowOfShop.constFind(line.text(PRA::MAGAZIN));
            if (at == rowOfShop.constEnd())
                continue;
            for (int i = 1; i <= placeCount; ++i)
                if (!trimmedRight(window.izd[i]).isEmpty() &&
                    trimmedRight(window.izd[i]) == trimmedRight(line.text(PRA::LURM)))
                    (*rows[*at].delivered)[i] += whole(line.decimal(PRA::SHTUK));
        }
        if (code != Err::NoRecord) {
            setUnreadTable(Table::Prais);
            return code;
        }
    }
    // What each shop brought back: its return lines of the day.
    {
        View lines(Table::Vozvrat, VOZ::MAG_KEY,
                   compileFilter(orders::dayReturnLines(), Table::Vozvrat, variables).filter);
        Record line(Table::Vozvrat);
        StoreError code = lines.set();
        while (code == Err::None && (code = lines.next(line)) == Err::None) {
            const auto at = rowOfShop.constFind(line.text(VOZ::MAGAZIN));
            if (at != rowOfShop.constEnd())
                rows[*at].returned->stored.push_back(line);
        }
        if (code != Err::NoRecord) {
            setUnreadTable(Table::Vozvrat);
            return code;
        }
    }
    for (SheetRow& row : rows) {
        row.returned->quantity = row.returned->storedQuantities(window);
        row.takeReturn(*row.returned);
        row.quantity = row.stored();
    }
    return {};
}

bool ReturnsSheet::readsTable(Table t) const {
    return t == Table::Magazin || t == Table::Region || t == Table::Prais || t == Table::Vozvrat;
}

QCoro::Task<bool> ReturnsSheet::writeRow(int r) {
    QPointer<ReturnsSheet> self = this;
    SheetRow row = model()->row(r);
    const std::array<int, placeCount + 1> typed = row.quantity;
    orders::ShopReturn ret = *row.returned;
    ret.region = row.region;
    for (int i = 1; i <= placeCount; ++i)
        ret.quantity[i] = Decimal(typed[i]);
    const Parameters places = parameters();
    const orders::ReturnSave saved = orders::saveReturn(ret, places);
    switch (saved.outcome) {
    case orders::ReturnSaved::Saved:
        row.takeReturn(ret);
        row.quantity = row.stored();
        model()->replaceRow(r, std::move(row));
        co_return true;
    case orders::ReturnSaved::AlreadyReturned:
    case orders::ReturnSaved::Changed: {
        // Another station wrote the shop's return: it is shown, the typing kept for the
        // recall key.
        orders::ShopReturn other;
        const StoreError read = orders::readReturn(row.shop, places.data, places, other);
        if (read.failed()) {
            co_await warn(Warning::ReadError, read, word(Table::Vozvrat));
            co_return false;
        }
        co_await warn(Warning::ChangedElsewhere, {});
        if (!self)
            co_return false;
        keepForRecall(row.shop, typed);
        row.takeReturn(other);
        row.quantity = row.stored();
        model()->replaceRow(r, std::move(row));
        co_return false;
    }
    case orders::ReturnSaved::NotAllowed:
        co_await tell(caption, QStringLiteral("Возвраты может записывать только оператор."));
        co_return false;
    case orders::ReturnSaved::QuantityRefused:
        co_await tell(caption, orders::quantityRule());
        co_return false;
    case orders::ReturnSaved::MoreThanDelivered:
        co_await tell(caption, QStringLiteral("%1: %2").arg(
                                   row.shop, orders::moreThanDelivered(saved, places)));
        co_return false;
    case orders::ReturnSaved::CouldNotBegin:
    case orders::ReturnSaved::Failed:
        break;
    }
    co_await orders::warnReturnNotSaved(saved, row.isStored());
    co_return false;
}

QCoro::Task<void> ReturnsSheet::print(Document document) {
    QPointer<ReturnsSheet> self = this;
    const int r = currentRow();
    if (r < 0)
        co_return;
    // The document prints what is saved: a row being typed is saved as the window is left
    // for the number's question.
    Parameters snapshot = parameters();
    snapshot.mag = model()->row(r).shop;
    QCoro::Task<std::optional<QString>> asking = askDocumentNumber(this);
    const std::optional<QString> number = co_await asking;
    if (!number || !self)
        co_return;
    snapshot.nomer = *number;
    const reports::ReportInput input{snapshot};
    if (document == Document::ReturnNote)
        co_await runReport(returnNoteJob(input, supplier()));
    else
        co_await runReport(correctionInvoiceJob(input, supplier()));
}

QCoro::Task<void> runReturnsSheet(Parameters window, QString shop) {
    return runSheet({Table::Magazin, Table::Region, Table::Prais, Table::Vozvrat},
                    [window = std::move(window), shop = std::move(shop)]() -> DaySheet* {
                        auto* sheet = new ReturnsSheet(window);
                        if (!shop.isEmpty())
                            // Once the rows are read: the cursor to the shop's row.
                            QTimer::singleShot(0, sheet, [sheet, shop] {
                                const int row = sheet->model()->rowOf(shop);
                                if (row >= 0 && sheet->model()->placeColumns() > 0)
                                    sheet->sheet()->setCurrentIndex(sheet->model()->index(row, 0));
                            });
                        return sheet;
                    });
}

QCoro::Task<void> returnsSheetScreen() {
    QCoro::Task<std::optional<std::int64_t>> asking = askGuardedOrdersDay(dates::today());
    const std::optional<std::int64_t> day = co_await asking;
    // Guarded as the day's orders are.
    if (!day)
        co_return;
    Parameters window;
    window.data = *day;
    co_await loadProductPlaces(window);
    co_await runReturnsSheet(window);
}

} // namespace lurm
