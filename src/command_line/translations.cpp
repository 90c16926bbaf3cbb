#include "command_line/translations.h"

#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace lurm {

namespace {

// The application's own translations are built into every program.
const QString ownTranslations = QStringLiteral(":/translations");

struct Translators {
    QTranslator own;
    QTranslator qt;
};

Translators& translators() {
    static Translators loaded;
    return loaded;
}

void removeTranslators() {
    QCoreApplication::removeTranslator(&translators().own);
    QCoreApplication::removeTranslator(&translators().qt);
}

} // namespace

bool speaksRussian(const QLocale& locale) {
    return locale.language() == QLocale::Russian;
}

bool installTranslations(const QLocale& locale) {
    removeTranslators();
    if (!speaksRussian(locale))
        return false;
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    Translators& t = translators();
    const bool own =
        t.own.load(russian, QStringLiteral("lurm"), QStringLiteral("_"), ownTranslations);
    if (own)
        QCoreApplication::installTranslator(&t.own);
    // Qt's own Russian, where the system has it installed; without it only Qt's dialogs
    // and menus stay English.
    if (t.qt.load(russian, QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&t.qt);
    return own;
}

CommandLineTranslations::CommandLineTranslations(int& argc, char** argv)
    : m_application(argc, argv) {
    installTranslations();
}

CommandLineTranslations::~CommandLineTranslations() {
    removeTranslators();
}

} // namespace lurm
