// The programs speak Russian on a Russian desktop and English elsewhere: the standard
// warnings, the print preview, the progress window, the status bar, Qt's own context
// menus and the command-line programs' messages.

#include "../screens/screen_fixtures.h"
#include "command_line/translations.h"
#include "data/store_error.h"
#include "data/warnings.h"
#include "preview/print_preview.h"
#include "preview/progress_window.h"
#include "reports/engine/report.h"
#include "shell/frame.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <memory>

using namespace lurm;
using namespace lurm::test;

namespace {

// What a clerk sees under one locale.
struct Seen {
    const char* lang; // as LANG names the locale
    const char* changedCaption;
    const char* changedText;
    const char* previewTitle;
    const char* fileMenu;
    const char* zoomMenu;
    const char* onePage;
    const char* completed; // at 53 %, the number three places wide as today
    const char* cancel;
    const char* browsing;
    const char* copy;       // in a text field's context menu
    const char* usage;      // how lurm-migrate --help begins
    const char* lockedText; // the store's error inside the file access warning
    const char* notADate;   // lurm-print's refusal of a day that is no date
    const char* noRight;    // the store's refusal of a write the user's role lacks
};

const Seen seen[] = {
    {"ru_RU.UTF-8", "Запись не изменена",
     "Эту запись изменили на другом рабочем месте. Сейчас будут показаны эти изменения. Чтобы "
     "вернуть свои изменения, нажмите Ctrl+`.",
     "Предварительный просмотр", "&Файл", "&Масштаб", "Страница 1 из 1", "Выполнено  53%", "Отмена",
     "Просмотр записей", "Копировать", "использование: lurm-migrate",
     "Не удалось открыть файл (MAGAZIN). Ошибка: Файл занят удалением старых данных (32).",
     "lurm-print: --day: «32.13.2027» — это не дата", "Нет права изменять NEZAJ (64)"},
    {"C.UTF-8", "Record Was Not Updated",
     "This record was changed by another station. Those changes will now be displayed. Use "
     "Ctrl+` to recall your changes.",
     "Report Preview", "&File", "&Zoom", "Page 1 of 1", " 53% Completed", "Cancel",
     "Browsing Records", "Copy", "usage: lurm-migrate",
     "File (MAGAZIN) could not be opened.  Error: File Is Locked By The Removal Of Old Data (32).",
     "lurm-print: --day: '32.13.2027' is not a date", "No Right To Change NEZAJ (64)"},
};

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The locale LANG names, as the programs read it at start.
QLocale localeOf(const char* lang) {
    return QLocale(QString::fromLatin1(lang).section(QLatin1Char('.'), 0, 0));
}

QMessageBox* shownMessageBox() {
    QMessageBox* found = nullptr;
    eventually([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible())
                found = box;
        return found != nullptr;
    });
    return found;
}

std::unique_ptr<reports::Report> onePageReport() {
    reports::ReportLayout layout;
    layout.module = QStringLiteral("TEST");
    layout.detail.height = 200;
    auto report = std::make_unique<reports::Report>(layout);
    report->printDetail(reports::ReportRow(Table::Lurm));
    report->finish();
    return report;
}

PreviewWindow* shownPreview() {
    PreviewWindow* found = nullptr;
    eventually([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (auto* p : top->findChildren<PreviewWindow*>())
                if (p->isVisible())
                    found = p;
        return found != nullptr;
    });
    return found;
}

QStringList menuTitles(const QMainWindow* window) {
    QStringList titles;
    for (const QAction* a : window->menuBar()->actions())
        titles << a->text();
    return titles;
}

class Translations : public ::testing::TestWithParam<Seen> {
protected:
    void SetUp() override {
        installTranslations(localeOf(GetParam().lang));
        installMessageBoxPresenter();
    }
    // The other cases of the program see the English they expect.
    void TearDown() override {
        setWarningPresenter(nullptr);
        installTranslations(QLocale::c());
    }
};

} // namespace

TEST_P(Translations, TheChangedRecordWarning) {
    QCoro::Task<int> warned = warn(Warning::ChangedElsewhere, {});
    QMessageBox* box = shownMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), text(GetParam().changedCaption));
    EXPECT_EQ(box->text(), text(GetParam().changedText));
    box->button(QMessageBox::Ok)->click();
    EXPECT_EQ(QCoro::waitFor(std::move(warned)), Button::Ok);
}

TEST_P(Translations, ThePreview) {
    auto report = onePageReport();
    QCoro::Task<bool> previewed = printPreview(*report);
    PreviewWindow* preview = shownPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), text(GetParam().previewTitle));
    EXPECT_TRUE(menuTitles(preview).contains(text(GetParam().fileMenu)));
    EXPECT_TRUE(menuTitles(preview).contains(text(GetParam().zoomMenu)));
    EXPECT_EQ(preview->pagesText(), text(GetParam().onePage));
    preview->exitAction()->trigger();
    EXPECT_FALSE(QCoro::waitFor(std::move(previewed)));
}

TEST_P(Translations, TheProgressWindow) {
    ProgressWindow progress;
    progress.show();
    progress.showPercent(53);
    EXPECT_EQ(progress.textBelow()->text(), text(GetParam().completed));
    EXPECT_EQ(progress.cancelButton()->text(), text(GetParam().cancel));
}

// The status bar says what the focused window does, and nothing once no window is open.
TEST_P(Translations, TheStatusBar) {
    lurm::Frame frame;
    frame.show();
    QApplication::setActiveWindow(&frame);
    setMdiArea(frame.area());
    layout::Window d;
    d.module = QStringLiteral("TEST");
    d.caption = QStringLiteral("Список");
    d.size = QSize(120, 50);
    layout::Control list;
    list.number = 2;
    list.kind = layout::Kind::List;
    list.rect = QRect(5, 5, 100, 30);
    list.tip = QStringLiteral("Browsing Records");
    d.controls.push_back(list);
    LayoutWindow* w = buildWindow(d);
    openChild(w);
    w->control(2)->setFocus();
    EXPECT_TRUE(eventually(
        [&] { return frame.statusBar()->currentMessage() == text(GetParam().browsing); }));
    frame.closeChildrenNow();
    settle();
    EXPECT_EQ(frame.statusBar()->currentMessage(), QString());
    setMdiArea(nullptr);
}

// Qt's own texts follow: a text field's context menu.
TEST_P(Translations, QtsOwnContextMenu) {
    QLineEdit field(QStringLiteral("хлеб"));
    field.selectAll();
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList items;
    for (const QAction* a : menu->actions())
        items << a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    EXPECT_TRUE(items.contains(text(GetParam().copy))) << qPrintable(items.join(u'|'));
}

// The store's own English error text, as the removal of old data holding a file makes it,
// is shown in the clerk's language inside the warning.
TEST_P(Translations, TheStoreErrorInAWarning) {
    QCoro::Task<int> warned =
        warn(Warning::FileAccessError,
             storeError(Err::Locked, QStringLiteral("File Is Locked By The Removal Of Old Data")),
             QStringLiteral("MAGAZIN"));
    QMessageBox* box = shownMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), text(GetParam().lockedText));
    box->button(QMessageBox::Ok)->click();
    QCoro::waitFor(std::move(warned));
}

// The store's refusal of a write names the right missing in the clerk's language.
TEST_P(Translations, TheRefusalOfAWriteTheRoleLacks) {
    EXPECT_EQ(describeShown(storeError(Err::NoRight, QStringLiteral("No Right To Change NEZAJ"))),
              text(GetParam().noRight));
}

// The environment of a program started on a desktop of the locale.
QProcessEnvironment desktopOf(const char* lang) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), QString::fromLatin1(lang));
    return env;
}

// A program started on the desktop reads the locale from LANG.
TEST_P(Translations, TheMigrationProgramFollowsLang) {
    QProcess process;
    process.setProcessEnvironment(desktopOf(GetParam().lang));
    process.start(QStringLiteral(LURM_MIGRATE), {QStringLiteral("--help")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(
        QString::fromUtf8(process.readAllStandardOutput()).startsWith(text(GetParam().usage)));
}

TEST_P(Translations, ThePrintProgramRefusesInTheLanguageOfLang) {
    QProcess process;
    process.setProcessEnvironment(desktopOf(GetParam().lang));
    process.start(QStringLiteral(LURM_PRINT),
                  {QStringLiteral("price-list"), QStringLiteral("--day"),
                   QStringLiteral("32.13.2027"), QStringLiteral("-o"), QStringLiteral("out.pdf")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_NE(process.exitCode(), 0);
    const QString said = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(said.section(QLatin1Char('\n'), 0, 0), text(GetParam().notADate)) << qPrintable(said);
}

INSTANTIATE_TEST_SUITE_P(Locales, Translations, ::testing::ValuesIn(seen),
                         [](const ::testing::TestParamInfo<Seen>& info) {
                             return info.index == 0 ? std::string("Russian")
                                                    : std::string("English");
                         });
