#pragma once
// Running the built lurm-print as a user runs it, in an environment without a display.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace lurm::test {

struct ProgramAnswer {
    int exitCode = -1;
    QString out;
    QString err;
};

inline ProgramAnswer
runLurmPrint(const QStringList& args,
             QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(LURM_PRINT), args);
    ProgramAnswer a;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        a.err = QStringLiteral("(did not end)");
        return a;
    }
    a.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    a.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    a.err = QString::fromLocal8Bit(process.readAllStandardError());
    return a;
}

// The documents lurm-print prints, each with the options of the small bakery's day.
struct PrintedDocument {
    const char* name;
    QStringList options;
    const char* shows; // a text the document prints
};

inline std::vector<PrintedDocument> everyDocument(const QString& day) {
    const QStringList period = {QStringLiteral("--from"), day, QStringLiteral("--to"), day};
    const QStringList number = {QStringLiteral("--number"), QStringLiteral("17")};
    const QStringList onDay = {QStringLiteral("--day"), day};
    const QStringList shop = {QStringLiteral("--shop"), QStringLiteral("Ромашка")};
    return {
        {"delivery-note", onDay + shop + number, "НАКЛАДНАЯ"},
        {"delivery-notes", onDay + number, "Берёзка"},
        {"invoice", onDay + shop + number, "Ромашка"},
        {"invoices", onDay + number, "Берёзка"},
        {"return-note", onDay + shop + number, "ВОЗВРАТ"},
        {"correction-invoice", onDay + shop + number, "Корректировочный"},
        {"raw-material-request", onDay, "Мука"},
        {"raw-material-request-continuation", onDay, "Батон"},
        {"region-order-sheet",
         onDay + QStringList{QStringLiteral("--region"), QStringLiteral("Центр")}, "Берёзка"},
        {"price-list", onDay, "Батон"},
        {"period-invoice", period + shop + number, "Ромашка"},
        {"period-totals", period, "Батон"},
    };
}

} // namespace lurm::test
