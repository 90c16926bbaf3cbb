#pragma once
// The progress window of a report run ("P1$PROGRESSWINDOW"): a bar from 0 to 100, a
// centred text line above it (empty), a centred text line below it with the percent
// completed, and "Cancel". Closing the window counts as Cancel.

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace lurm {

class ProgressWindow : public QWidget {
    Q_OBJECT

public:
    ProgressWindow();

    // Shows `percent` (capped at 100) on the bar and as "NNN% Completed". The window
    // changes only when the whole percent differs from the one last shown, and no more
    // once 100 has been shown.
    void showPercent(int percent);
    int percentShown() const { return m_shown; }

    bool cancelRequested() const { return m_cancelled; }

    QProgressBar* bar() const { return m_bar; }
    QLabel* textAbove() const { return m_above; }
    QLabel* textBelow() const { return m_below; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QProgressBar* m_bar;
    QLabel* m_above;
    QLabel* m_below;
    QPushButton* m_cancel;
    int m_shown = 0;
    bool m_cancelled = false;
};

// "NNN% Completed": the percent through the picture @N3.
QString percentText(int percent);

} // namespace lurm
