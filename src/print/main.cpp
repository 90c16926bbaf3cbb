// lurm-print DOCUMENT [OPTION]...
// Prints a document of a day or of a period into a PDF file or on a print queue, from
// the tables the application uses, with the values its windows ask for as options. It
// needs no display and links no widgets: the documents are rendered by the core, the
// PDF is written by Qt's PDF writer, and a queue gets that PDF through lp.

#include "command_line/command_line.h"
#include "command_line/translations.h"
#include "data/back_end.h"
#include "data/bakery_settings.h"
#include "data/filter.h"
#include "data/globals.h"
#include "data/open.h"
#include "data/places.h"
#include "data/record.h"
#include "data/sqlite/sqlite_store.h"
#include "data/store.h"
#include "data/warnings.h"
#include "orders/orders.h"
#include "orders/returns.h"
#include "reports/correction_invoice.h"
#include "reports/delivery_note.h"
#include "reports/invoice.h"
#include "reports/pdf_file.h"
#include "reports/period_invoice.h"
#include "reports/period_totals_report.h"
#include "reports/price_list.h"
#include "reports/raw_material_request.h"
#include "reports/region_order_sheet.h"
#include "reports/render.h"
#include "text/dates.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdlib>
#include <optional>
#include <variant>
#include <vector>

using namespace lurm;

namespace {

const QString program = QStringLiteral("lurm-print");

// The values a document is started with, as its window asks them.
enum Value : unsigned {
    Day = 1,
    Shop = 2,
    Region = 4,
    Period = 8,
    Number = 16,
};

struct Document {
    const char* name;          // as the command line names it
    const char* what;          // one line for the help
    unsigned needs;            // the values it must be given
    unsigned takes;            // the values it may be given (those it needs among them)
    std::vector<Table> tables; // every table it reads, its places and look-ups included
};

const Document documents[] = {
    {"delivery-note",
     QT_TRANSLATE_NOOP("Print", "the delivery note of one shop for a day"),
     Day | Shop | Number,
     Day | Shop | Number,
     {Table::Prais, Table::Lurm, Table::Magazin}},
    {"delivery-notes",
     QT_TRANSLATE_NOOP("Print", "the delivery notes of every shop of a day"),
     Day | Number,
     Day | Number,
     {Table::Prais, Table::Lurm}},
    {"invoice",
     QT_TRANSLATE_NOOP("Print", "the invoice of one shop for a day"),
     Day | Shop | Number,
     Day | Shop | Number,
     {Table::Prais, Table::Lurm, Table::Magazin}},
    {"invoices",
     QT_TRANSLATE_NOOP("Print", "the invoices of every shop of a day"),
     Day | Number,
     Day | Number,
     {Table::Prais, Table::Lurm, Table::Magazin}},
    {"return-note",
     QT_TRANSLATE_NOOP("Print", "the return note of one shop for a day"),
     Day | Shop | Number,
     Day | Shop | Number,
     {Table::Vozvrat, Table::Lurm, Table::Magazin}},
    {"correction-invoice",
     QT_TRANSLATE_NOOP("Print", "the correction invoice of one shop for a day"),
     Day | Shop | Number,
     Day | Shop | Number,
     {Table::Prais, Table::Vozvrat, Table::Lurm, Table::Magazin}},
    {"raw-material-request",
     QT_TRANSLATE_NOOP("Print", "the raw materials the day's orders need (places 1-14)"),
     Day,
     Day,
     {Table::Prais, Table::Lurm, Table::Syrje, Table::Recept}},
    {"raw-material-request-continuation",
     QT_TRANSLATE_NOOP("Print", "the same for raw-material places 15-30"),
     Day,
     Day,
     {Table::Prais, Table::Lurm, Table::Syrje, Table::Recept}},
    {"region-order-sheet",
     QT_TRANSLATE_NOOP("Print", "the day's orders of the shops of one region"),
     Day | Region,
     Day | Region,
     {Table::Nezaj, Table::Lurm, Table::Region}},
    {"price-list",
     QT_TRANSLATE_NOOP("Print", "every product with its price (--day: today unless given)"),
     0,
     Day,
     {Table::Lurm}},
    {"period-invoice",
     QT_TRANSLATE_NOOP("Print", "the invoice of one shop for a period"),
     Period | Shop | Number,
     Period | Shop | Number,
     {Table::Prais, Table::Lurm, Table::Magazin}},
    {"period-totals",
     QT_TRANSLATE_NOOP("Print", "the quantities and weights of every product over a period"),
     Period,
     Period,
     {Table::Prais, Table::Lurm}},
};

QString documentList() {
    QString text = QCoreApplication::translate("Print", "\nDocuments:\n");
    for (const Document& d : documents)
        text += QStringLiteral("  %1 %2\n")
                    .arg(QString::fromLatin1(d.name).leftJustified(34),
                         QCoreApplication::translate("Print", d.what));
    return text;
}

ProgramSyntax printSyntax() {
    return {
        .name = program,
        .synopsis = QStringLiteral("DOCUMENT"),
        .description =
            QCoreApplication::translate(
                "Print", "Prints DOCUMENT of a day or of a period into a PDF file (-o) or on a\n"
                         "print queue (-d), from the tables of the data directory (--dir), or of\n"
                         "the server that LURM_DATABASE or the settings name, as the application\n"
                         "does (else the working directory). Dates are written 2027-01-04 or\n"
                         "04.01.2027.\n") +
            documentList(),
        .fewestArguments = 1,
        .mostArguments = 1,
        .valueOptions =
            {
                {QStringLiteral("day"),
                 {},
                 QStringLiteral("DATE"),
                 QCoreApplication::translate("Print", "the day")},
                {QStringLiteral("shop"),
                 {},
                 QStringLiteral("NAME"),
                 QCoreApplication::translate("Print", "the shop")},
                {QStringLiteral("region"),
                 {},
                 QStringLiteral("NAME"),
                 QCoreApplication::translate("Print", "the region")},
                {QStringLiteral("from"),
                 {},
                 QStringLiteral("DATE"),
                 QCoreApplication::translate("Print", "the first day of the period")},
                {QStringLiteral("to"),
                 {},
                 QStringLiteral("DATE"),
                 QCoreApplication::translate("Print", "the last day of the period")},
                {QStringLiteral("number"),
                 {},
                 QStringLiteral("NUMBER"),
                 QCoreApplication::translate("Print",
                                             "the document's number (at most 7 characters)")},
                {QStringLiteral("output"), QLatin1Char('o'), QStringLiteral("FILE"),
                 QCoreApplication::translate("Print", "write the PDF into FILE")},
                {QStringLiteral("queue"), QLatin1Char('d'), QStringLiteral("QUEUE"),
                 QCoreApplication::translate("Print", "print on the print queue QUEUE")},
                {QStringLiteral("dir"),
                 {},
                 QStringLiteral("DIR"),
                 QCoreApplication::translate("Print", "the data directory of the tables")},
                {QStringLiteral("database"),
                 {},
                 QStringLiteral("ADDRESS"),
                 QCoreApplication::translate("Print", "the server, as LURM_DATABASE names it")},
            },
    };
}

// What the command line asks for, checked.
struct Request {
    const Document* document = nullptr;
    Parameters input;
    QString output;   // the PDF file; empty when printing on a queue
    QString queue;    // the print queue; empty when writing a file
    QString dir;      // the data directory, if given
    QString database; // the server's address, if given
};

std::optional<std::int64_t> parseDay(const QString& text) {
    for (const char* format : {"yyyy-MM-dd", "dd.MM.yyyy"}) {
        const QDate date = QDate::fromString(text, QString::fromLatin1(format));
        if (date.isValid())
            return dates::dayNumber(date);
    }
    return std::nullopt;
}

// A print queue's name as the print system allows it: printable, without blanks,
// slashes or '#', and not to be taken for an option of lp.
bool isQueueName(const QString& name) {
    if (name.isEmpty() || name.size() > 127 || name.startsWith(QLatin1Char('-')))
        return false;
    for (QChar c : name)
        if (!c.isPrint() || c.isSpace() || c == QLatin1Char('/') || c == QLatin1Char('#'))
            return false;
    return true;
}

const Document* findDocument(const QString& name) {
    for (const Document& d : documents)
        if (name == QLatin1String(d.name))
            return &d;
    return nullptr;
}

// The option names of each value.
QStringList optionsOf(unsigned value) {
    switch (value) {
    case Day:
        return {QStringLiteral("day")};
    case Shop:
        return {QStringLiteral("shop")};
    case Region:
        return {QStringLiteral("region")};
    case Period:
        return {QStringLiteral("from"), QStringLiteral("to")};
    case Number:
        return {QStringLiteral("number")};
    }
    return {};
}

// The request of the command line, or the text of what is wrong with it.
std::variant<Request, QString> readRequest(const CommandLine& line) {
    Request r;
    const QString name = line.arguments.front();
    r.document = findDocument(name);
    if (!r.document)
        return QCoreApplication::translate("Print", "unknown document '%1'").arg(name);
    const auto given = [&](const QString& option) { return line.values.count(option) > 0; };
    const auto value = [&](const QString& option) {
        auto it = line.values.find(option);
        return it == line.values.end() ? QString() : it->second;
    };
    for (unsigned v : {Day, Shop, Region, Period, Number})
        for (const QString& option : optionsOf(v)) {
            if ((r.document->needs & v) && !given(option))
                return QCoreApplication::translate("Print", "%1 needs --%2").arg(name, option);
            if (!(r.document->takes & v) && given(option))
                return QCoreApplication::translate("Print", "%1 takes no --%2").arg(name, option);
        }
    for (const char* option : {"day", "from", "to"}) {
        const QString o = QString::fromLatin1(option);
        if (!given(o))
            continue;
        const std::optional<std::int64_t> day = parseDay(value(o));
        if (!day)
            return QCoreApplication::translate("Print", "--%1: '%2' is not a date")
                .arg(o, value(o));
        (o == QLatin1String("day")    ? r.input.data
         : o == QLatin1String("from") ? r.input.dn
                                      : r.input.dk) = *day;
    }
    if (!given(QStringLiteral("day")))
        r.input.data = dates::today(); // the price list of today, as its button prints it
    r.input.mag = value(QStringLiteral("shop"));
    r.input.reg = value(QStringLiteral("region"));
    r.input.nomer = value(QStringLiteral("number"));
    if (r.input.nomer.size() > 7)
        return QCoreApplication::translate("Print",
                                           "--number: a document number has at most 7 characters");
    r.output = value(QStringLiteral("output"));
    r.queue = value(QStringLiteral("queue"));
    if (given(QStringLiteral("output")) == given(QStringLiteral("queue")))
        return QCoreApplication::translate("Print", "give either -o FILE or -d QUEUE");
    if (given(QStringLiteral("output")) && r.output.isEmpty())
        return QCoreApplication::translate("Print", "-o: no file name");
    if (given(QStringLiteral("queue")) && !isQueueName(r.queue))
        return QCoreApplication::translate("Print", "-d: '%1' is not the name of a print queue")
            .arg(r.queue);
    r.dir = value(QStringLiteral("dir"));
    r.database = value(QStringLiteral("database"));
    if (given(QStringLiteral("dir")) && given(QStringLiteral("database")))
        return QCoreApplication::translate("Print", "give either --dir or --database");
    return r;
}

// Warnings of the store said on the standard error stream. The program only reads: a
// question is answered No (or Cancel) so that nothing is repaired or rebuilt on its
// behalf, and a halt ends it at once, before any file is written.
class StderrPresenter : public WarningPresenter {
public:
    QCoro::Task<int> show(WarningBox box) override {
        QTextStream(stderr) << program << ": " << box.caption << ": " << box.text << "\n";
        if (box.buttons & Button::No)
            co_return Button::No;
        if (box.buttons & Button::Cancel)
            co_return Button::Cancel;
        co_return box.defaultButton;
    }
    QCoro::Task<void> halt(QString finalText) override {
        QTextStream(stderr) << program << ": " << finalText << "\n";
        std::exit(failureExitCode);
        co_return;
    }
};

int failed(const QString& what) {
    QTextStream(stderr) << program << ": " << what << "\n";
    return failureExitCode;
}

QString shown(std::int64_t day) {
    return titleDate(day);
}

// Makes the tables the program reads the store: the data directory given, else the
// server or working directory the application itself would use. Empty on success.
QString useTables(const Request& r) {
    if (!r.dir.isEmpty()) {
        if (!QFileInfo(r.dir).isDir())
            return QCoreApplication::translate("Print", "%1 is not a directory").arg(r.dir);
        useTablesIn(r.dir);
        return {};
    }
    const QString variable =
        r.database.isEmpty() ? qEnvironmentVariable(databaseVariable) : r.database;
    return installBackEnd(chooseBackEnd(variable, databaseAddressSetting(),
                                        QDir::toNativeSeparators(settingsFilePath())));
}

// A table the program reads that is not in the data directory: a counted open would
// create it empty, and a mistyped directory would get a set of empty tables.
std::optional<Table> missingTable(const std::vector<Table>& tables) {
    if (&Store::instance() != &SqliteStore::instance())
        return std::nullopt;
    const QDir dir(SqliteStore::instance().directory());
    for (Table t : tables)
        if (!QFileInfo::exists(dir.filePath(SqliteStore::instance().fileName(t))))
            return t;
    return std::nullopt;
}

// Whether the record of `t` named `name` by its first key exists.
QCoro::Task<bool> exists(Table t, int field, const QString& name) {
    TableUse use({t});
    co_await use.open();
    Record r(t);
    r.setText(field, name);
    co_return Store::instance().get(r, 0) == 0;
}

// The totals by place of the order lines `lines` selects, into `input.kol`, as the
// windows of order lines keep them; the number of lines, or an error.
QCoro::Task<std::variant<std::int64_t, StoreError>> totalOrders(const QString& lines,
                                                                Parameters& input) {
    TableUse use({Table::Prais});
    co_await use.open();
    const CompiledFilter filter = compileFilter(lines, Table::Prais, parameterVariables(input));
    if (!filter.ok())
        co_return filter.failure();
    orders::PlaceTotals totals;
    if (StoreError e = orders::totalLines(filter.filter, input, totals); e.failed())
        co_return e;
    for (int i = 1; i <= placeCount; ++i)
        input.kol[i] = totals.quantity[i];
    co_return totals.lines;
}

// The returns of the period into `input.returned`, as the period windows total them.
QCoro::Task<StoreError> totalReturns(orders::PeriodScope scope, Parameters& input) {
    TableUse use({Table::Vozvrat});
    co_await use.open();
    co_return orders::totalPeriodReturns(scope, input);
}

bool isDocument(const Request& r, const char* name) {
    return QLatin1String(r.document->name) == QLatin1String(name);
}

// The document's job, with its input prepared as its window prepares it: the places it
// prints and the totals by place of the lines it is about.
QCoro::Task<ReportJob> jobOf(Request& r) {
    Parameters& in = r.input;
    const ShopScope scope = r.document->needs & Shop ? ShopScope::OneShop : ShopScope::AllShops;
    if (isDocument(r, "delivery-note") || isDocument(r, "delivery-notes"))
        co_return deliveryNoteJob(scope, reports::ReportInput{in}, supplier());
    if (isDocument(r, "invoice") || isDocument(r, "invoices"))
        co_return invoiceJob(scope, reports::ReportInput{in}, supplier());
    if (isDocument(r, "return-note"))
        co_return returnNoteJob(reports::ReportInput{in}, supplier());
    if (isDocument(r, "correction-invoice"))
        co_return correctionInvoiceJob(reports::ReportInput{in}, supplier());
    if (isDocument(r, "raw-material-request") ||
        isDocument(r, "raw-material-request-continuation")) {
        co_await loadProductPlaces(in);
        co_await loadRawMaterialPlaces(in);
        co_await totalOrders(orders::dayLines(), in);
        const RequestPart part = isDocument(r, "raw-material-request") ? RequestPart::Request
                                                                       : RequestPart::Continuation;
        co_return rawMaterialRequestJob(part, reports::ReportInput{in});
    }
    if (isDocument(r, "region-order-sheet")) {
        co_await loadProductPlaces(in);
        co_return regionOrderSheetJob(reports::ReportInput{in});
    }
    if (isDocument(r, "period-invoice")) {
        co_await loadProductPlaces(in, {.units = true, .prices = true});
        co_await totalOrders(orders::periodLines(orders::PeriodScope::OneShop), in);
        co_await totalReturns(orders::PeriodScope::OneShop, in);
        co_return periodInvoiceJob(reports::ReportInput{in}, supplier());
    }
    if (isDocument(r, "period-totals")) {
        co_await loadProductPlaces(in, {.weights = true});
        co_await totalOrders(orders::periodLines(orders::PeriodScope::AllShops), in);
        co_await totalReturns(orders::PeriodScope::AllShops, in);
        co_return periodTotalsJob(reports::ReportInput{in});
    }
    co_return priceListJob(in.data);
}

// What the document is about, as the message of a document with nothing to print says.
QString whatIsEmpty(const Request& r) {
    const Parameters& in = r.input;
    if (isDocument(r, "price-list"))
        return QCoreApplication::translate("Print", "there are no products");
    if (isDocument(r, "return-note"))
        return QCoreApplication::translate("Print", "the shop %1 returned nothing on %2")
            .arg(in.mag, shown(in.data));
    if (r.document->needs & Period)
        return (
            r.document->needs & Shop
                ? QCoreApplication::translate("Print", "the shop %1 has no orders from %2 to %3")
                      .arg(in.mag, shown(in.dn), shown(in.dk))
                : QCoreApplication::translate("Print", "there are no orders from %1 to %2")
                      .arg(shown(in.dn), shown(in.dk)));
    if (r.document->needs & Region)
        return QCoreApplication::translate("Print", "the region %1 has no orders on %2")
            .arg(in.reg, shown(in.data));
    if (r.document->needs & Shop)
        return QCoreApplication::translate("Print", "the shop %1 has no orders on %2")
            .arg(in.mag, shown(in.data));
    return QCoreApplication::translate("Print", "there are no orders on %1").arg(shown(in.data));
}

// The lines the document is about, as its window selects them; empty for the price list.
QString ordersOf(const Request& r) {
    if (isDocument(r, "price-list") || isDocument(r, "region-order-sheet") ||
        isDocument(r, "return-note"))
        return {};
    if (r.document->needs & Period)
        return orders::periodLines(r.document->needs & Shop ? orders::PeriodScope::OneShop
                                                            : orders::PeriodScope::AllShops);
    return orders::dayLines();
}

// Sends the PDF file `pdf` to the print queue through lp; empty when the queue took it.
QString sendToQueue(const QString& queue, const QString& title, const QString& pdf) {
    QProcess lp;
    lp.setProcessChannelMode(QProcess::MergedChannels);
    lp.start(QStringLiteral("lp"),
             {QStringLiteral("-d"), queue, QStringLiteral("-t"), title, QStringLiteral("--"), pdf});
    if (!lp.waitForStarted(30000))
        return QCoreApplication::translate("Print", "lp could not be started: %1")
            .arg(lp.errorString());
    if (!lp.waitForFinished(120000) || lp.exitStatus() != QProcess::NormalExit ||
        lp.exitCode() != 0)
        return QCoreApplication::translate("Print", "the queue %1 did not take the document: %2")
            .arg(queue, QString::fromLocal8Bit(lp.readAll()).trimmed());
    return {};
}

QCoro::Task<int> print(Request r) {
    if (const QString refusal = useTables(r); !refusal.isEmpty())
        co_return failed(refusal);
    if (const std::optional<Table> t = missingTable(r.document->tables))
        co_return failed(
            QCoreApplication::translate("Print", "%1 holds no table %2 of the bakery")
                .arg(SqliteStore::instance().directory(), SqliteStore::instance().fileName(*t)));
    if ((r.document->needs & Shop) && !co_await exists(Table::Magazin, MAG::MAGAZIN, r.input.mag))
        co_return failed(
            QCoreApplication::translate("Print", "there is no shop %1").arg(r.input.mag));
    if ((r.document->needs & Region) && !co_await exists(Table::Region, REG::REGION, r.input.reg))
        co_return failed(
            QCoreApplication::translate("Print", "there is no region %1").arg(r.input.reg));
    if (const QString lines = ordersOf(r); !lines.isEmpty()) {
        Parameters probe = r.input;
        const auto counted = co_await totalOrders(lines, probe);
        if (const StoreError* e = std::get_if<StoreError>(&counted))
            co_return failed(
                QCoreApplication::translate("Print", "the orders could not be read: %1")
                    .arg(describeShown(*e)));
        if (std::get<std::int64_t>(counted) == 0)
            co_return failed(
                QCoreApplication::translate("Print", "nothing printed: %1").arg(whatIsEmpty(r)));
    }

    // The document is written into its file, or for the queue into a file of its own, page
    // by page as the pages are made.
    const QTemporaryDir spool(QDir::tempPath() + QStringLiteral("/lurm-print-XXXXXX"));
    const bool toQueue = r.output.isEmpty();
    if (toQueue && !spool.isValid())
        co_return failed(
            QCoreApplication::translate("Print", "could not write a temporary file for the queue"));
    const QString pdf = toQueue ? spool.filePath(QStringLiteral("document.pdf")) : r.output;
    const PdfRendering rendered = co_await renderToPdf(co_await jobOf(r), pdf);
    switch (rendered.outcome) {
    case PdfRendering::Outcome::ReadFailed:
        co_return failed(
            QCoreApplication::translate("Print", "nothing printed: a record could not be read: %1")
                .arg(describeShown(rendered.failure)));
    case PdfRendering::Outcome::NothingToPrint:
        co_return failed(
            QCoreApplication::translate("Print", "nothing printed: %1").arg(whatIsEmpty(r)));
    case PdfRendering::Outcome::NotWritten:
        co_return failed(
            toQueue
                ? QCoreApplication::translate("Print", "the document could not be made into a PDF")
                : QCoreApplication::translate("Print", "could not write %1").arg(r.output));
    case PdfRendering::Outcome::Written:
        break;
    }
    if (toQueue)
        if (const QString refused = sendToQueue(r.queue, rendered.title, pdf); !refused.isEmpty())
            co_return failed(refused);
    co_return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::variant<Request, QString> request;
    {
        CommandLineTranslations translations(argc, argv);
        const ProgramSyntax syntax = printSyntax();
        const CommandLine line = readCommandLine(syntax, argc, argv);
        if (line.exitCode)
            return *line.exitCode;
        request = readRequest(line);
        if (const QString* wrong = std::get_if<QString>(&request))
            return badArgument(syntax, *wrong);
    }

    // The documents' texts are laid out with fonts, which need a platform: with no display
    // named, the one that needs none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    installTranslations();
    // The settings and the server's address are the application's own.
    QCoreApplication::setApplicationName(QStringLiteral("lurm"));
    StderrPresenter presenter;
    setWarningPresenter(&presenter);
    const int code = QCoro::waitFor(print(std::get<Request>(request)));
    uninstallBackEnd();
    return code;
}
