/*
 * Shows one titled, empty main window and returns 0 once the event loop ends.
 */
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("ХЛЕБОПЕКАРНЯ    \"КОРУН\""));
    frame.show();
    app.exec();
    return 0;
}
