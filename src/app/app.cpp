#include "app/app.h"

#include "command_line/translations.h"
#include "data/actor.h"
#include "data/back_end.h"
#include "data/filter.h"
#include "data/globals.h"
#include "data/warnings.h"
#include "screens/login.h"
#include "shell/frame.h"
#include "shell/message_boxes.h"
#include "shell/positions.h"
#include "shell/resizer.h"
#include "shell/screen_registry.h"
#include "shell/settings.h"
#include "shell/windows.h"
#include "users/users.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QIcon>
#include <QPointer>
#include <QSessionManager>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <qcoro/qcorosignal.h>

namespace lurm {

namespace {

const QString mainSection = QStringLiteral("Main");

// While the platform starts, a fatal error of its own (no display, say) ends the
// process with the platform's message and the failure's exit code, as a failed start.
void quietFatal(QtMsgType type, const QMessageLogContext&, const QString& message) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg) {
        std::fflush(nullptr);
        std::_Exit(failureExitCode);
    }
}

// The end of the session cannot wait for the screens: close what closes now, save the
// frame's position, close the frame and end.
void endSession(Frame* frame) {
    frame->closeChildrenNow();
    savePosition(frame, mainSection);
    frame->allowClose();
    frame->close();
    QCoreApplication::exit(0);
}

// The first start of a station whose user's file still holds the bakery's settings moves
// them to the data; the frame then shows them as they now are.
QCoro::Task<void> startSettings(QPointer<Frame> frame) {
    if (moveSettingsFromUserFile()) {
        if (frame)
            frame->showSettings();
        co_await tellMovedSettings();
    }
    co_await warnOfSettingsProblem();
}

} // namespace

void initialiseProcessData() {
    resetLastChoices();
}

QCoro::Task<void> runFrame() {
    auto frame = std::make_unique<Frame>();
    setMdiArea(frame->area());
    Resizer resizer(frame.get(), Resizer::ByKind);
    frame->show();
    // The first start: nothing saved yet, the frame opens large enough for its windows.
    if (!hasSavedPosition(mainSection))
        frame->fitLargestWindow();
    restorePosition(frame.get(), mainSection, true);
    resizer.apply();
    // The settings moved from the user's file and damaged settings are told once, at
    // start; the frame works on meanwhile.
    QCoro::Task<void> settingsStart = startSettings(frame.get());
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, frame.get(),
                     [f = frame.get()](QSessionManager&) { endSession(f); });

    bool childrenClosed = false;
    while (!childrenClosed) {
        co_await qCoro(frame.get(), &Frame::closeRequested);
        childrenClosed = co_await frame->closeChildren();
    }
    savePosition(frame.get(), mainSection);
    resizer.release();
    frame->allowClose();
    frame->close();
    setMdiArea(nullptr);
}

QCoro::Task<void> runStation() {
    // A bakery without users works as it always has, the access code guarding the orders.
    if (users::bakeryHasUsers()) {
        // Until a user has logged in the station may read, and write nothing.
        setCurrentActor({QString(), currentActor().station, Role::Viewer, false});
        QCoro::Task<bool> login = runLogin();
        if (!co_await login)
            co_return;
    }
    co_await runFrame();
}

QCoro::Task<void> runStationThenQuit() {
    co_await runStation();
    QCoreApplication::exit(0);
}

void useApplicationFont() {
    // The windows are laid out in dialog units of a narrow sans-serif face; Liberation
    // Sans, metric-compatible with the face they were drawn for, fits their Cyrillic
    // prompts where a wider default face would cut them.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(9);
    QApplication::setFont(font);
    // Documents and a few displays ask for the face they were designed with.
    QFont::insertSubstitution(QStringLiteral("Arial Cyr"), QStringLiteral("Liberation Sans"));
}

void prepareApplication() {
    QApplication::setApplicationName(QStringLiteral("lurm"));
    // The installed desktop entry, by which the desktop finds the windows' icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.lurm.Bakery"));
    useApplicationFont();
    QApplication::setWindowIcon(QIcon(frameIcon()));
    QApplication::setQuitOnLastWindowClosed(false);
    initialiseProcessData();
    installMessageBoxPresenter();
    registerMenuScreens();
}

bool startChosenBackEnd() {
    const BackEndChoice choice =
        chooseBackEnd(qEnvironmentVariable(databaseVariable), databaseAddressSetting(),
                      QDir::toNativeSeparators(settingsFilePath()));
    const QString refusal = installBackEnd(choice);
    if (refusal.isEmpty())
        return true;
    WarningBox box;
    box.caption = QStringLiteral("Сервер базы данных");
    box.text = refusal;
    QCoro::waitFor(warningPresenter().show(box));
    return false;
}

int execFrame() {
    auto station = runStationThenQuit();
    QApplication::exec();
    return 0;
}

int runStartedApplication() {
    prepareApplication();
    // A station told to use a server that it cannot use ends here, having said why.
    if (!startChosenBackEnd())
        return failureExitCode;
    const int code = execFrame();
    uninstallBackEnd();
    return code;
}

int runApplication(int argc, char** argv) {
    QtMessageHandler previous = qInstallMessageHandler(quietFatal);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    installTranslations();
    return runStartedApplication();
}

} // namespace lurm
