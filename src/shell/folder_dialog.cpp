#include "shell/folder_dialog.h"

#include "shell/windows.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>
#include <deque>

namespace lurm {

namespace {

std::deque<QString>& scriptedFolders() {
    static std::deque<QString> folders;
    return folders;
}

QString startFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

void scriptFolder(const QString& folder) {
    scriptedFolders().push_back(folder);
}

QCoro::Task<QString> askFolder(QWidget* parent, QString caption) {
    if (!scriptedFolders().empty()) {
        QString answer = scriptedFolders().front();
        scriptedFolders().pop_front();
        co_return answer;
    }
    QPointer<QFileDialog> dialog = new QFileDialog(parent, caption, startFolder());
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->open();
    const int result = co_await untilFinished(dialog);
    QString chosen;
    if (dialog) {
        if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            chosen = dialog->selectedFiles().front();
        dialog->deleteLater();
    }
    co_return chosen;
}

} // namespace lurm
