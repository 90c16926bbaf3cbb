#include "preview/progress_window.h"

#include "shell/positions.h"
#include "text/picture.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace lurm {
namespace {

// The designed size of the window in dialog units.
constexpr int designedWidth = 142;
constexpr int designedHeight = 59;

} // namespace

QString percentText(int percent) {
    static const Picture picture = *Picture::parse(u"@N3");
    return QCoreApplication::translate("Progress", "%1% Completed")
        .arg(format(picture, std::int64_t(percent)));
}

ProgressWindow::ProgressWindow()
    : m_bar(new QProgressBar), m_above(new QLabel), m_below(new QLabel),
      m_cancel(new QPushButton(QCoreApplication::translate("Progress", "Cancel"))) {
    setObjectName(QStringLiteral("P1$PROGRESSWINDOW"));
    setWindowTitle(QCoreApplication::translate("Progress", "Progress..."));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_above->setAlignment(Qt::AlignCenter);
    m_below->setAlignment(Qt::AlignCenter);
    m_below->setText(percentText(0));
    m_bar->setAccessibleName(QStringLiteral("Progress"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_above);
    layout->addWidget(m_bar);
    layout->addWidget(m_below);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);

    const QSizeF unit = dialogUnit(this);
    setFixedSize(int(designedWidth * unit.width()), int(designedHeight * unit.height()));

    connect(m_cancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });
}

void ProgressWindow::showPercent(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent == m_shown || m_shown >= 100)
        return;
    m_shown = percent;
    m_below->setText(percentText(percent));
    m_bar->setValue(percent);
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
    m_cancelled = true;
    event->accept();
}

} // namespace lurm
