#pragma once
// The texts every program shows are written in English and translated by Qt's
// translation system: on a Russian desktop the programs load their own Russian
// translation (built into them) and Qt's own (for the texts of Qt's dialogs, buttons and
// context menus); under any other locale they show their English texts.

#include <QCoreApplication>
#include <QLocale>

namespace lurm {

// Whether the programs speak Russian under `locale` (the desktop's when started).
bool speaksRussian(const QLocale& locale);

// Loads the translations for `locale` into the running application, in place of those
// loaded before; under a locale that is not Russian, none. Returns whether the
// application's own translation is loaded.
bool installTranslations(const QLocale& locale = QLocale::system());

// The command line is read before a program's application exists (--help and --version
// need no display): for that while, a plain application with the translations for the
// desktop's locale.
class CommandLineTranslations {
public:
    CommandLineTranslations(int& argc, char** argv);
    ~CommandLineTranslations();
    CommandLineTranslations(const CommandLineTranslations&) = delete;
    CommandLineTranslations& operator=(const CommandLineTranslations&) = delete;

private:
    QCoreApplication m_application;
};

} // namespace lurm
