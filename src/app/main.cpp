// The application: a frame window with a menu from which the bakery's screens start.
// It keeps its tables in the directory it is started in, or in the one given as its
// argument, or on the database server that LURM_DATABASE or the settings name.

#include "app/app.h"
#include "command_line/command_line.h"
#include "command_line/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <optional>

namespace {

lurm::ProgramSyntax stationSyntax() {
    return {
        .name = QStringLiteral("lurm"),
        .synopsis = QStringLiteral("[DIR]"),
        .description = QCoreApplication::translate(
            "lurm", "Orders and documents of a wholesale bakery. The tables are those of DIR,\n"
                    "or of the working directory when no DIR is given, unless the variable\n"
                    "LURM_DATABASE or the settings name a database server.\n"),
        .fewestArguments = 0,
        .mostArguments = 1,
        .takesQtOptions = true,
    };
}

// The tables of DIR are those of the working directory once the process is in DIR.
std::optional<int> enterDataDirectory(const lurm::ProgramSyntax& syntax, const QString& dir) {
    if (!QFileInfo(dir).isDir())
        return lurm::badArgument(
            syntax, QCoreApplication::translate("lurm", "%1: no such directory").arg(dir));
    if (!QDir::setCurrent(dir))
        return lurm::badArgument(
            syntax, QCoreApplication::translate("lurm", "%1: cannot enter the directory").arg(dir));
    return std::nullopt;
}

// Ends the program at once for --help, --version and mistakes, before any display is
// needed; otherwise enters the directory given.
std::optional<int> takeCommandLine(int argc, char** argv) {
    const lurm::ProgramSyntax syntax = stationSyntax();
    const lurm::CommandLine line = lurm::readCommandLine(syntax, argc, argv);
    if (line.exitCode || line.arguments.isEmpty())
        return line.exitCode;
    return enterDataDirectory(syntax, line.arguments.front());
}

} // namespace

int main(int argc, char** argv) {
    std::optional<int> code;
    {
        lurm::CommandLineTranslations translations(argc, argv);
        code = takeCommandLine(argc, argv);
    }
    if (code)
        return *code;
    return lurm::runApplication(argc, argv);
}
