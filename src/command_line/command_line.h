#pragma once
// The command line of every program, read the same way in each: --help prints the usage
// on standard output, --version the program's name and version, and both end the program
// with exit code 0; an unknown option, or a wrong number of arguments, is told on
// standard error with the usage, and the program ends with exit code 2. "--" ends the
// options. It needs no QCoreApplication, so that --help and --version work where no
// display is.

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace lurm {

// The project's version, as --version prints it.
QString projectVersion();

// An option of a program that takes a value: "--day DATE", or "-o FILE" for short.
struct ValueOption {
    QString name;      // "day", given as --day VALUE or --day=VALUE
    QChar letter;      // 'o', given as -o VALUE; none when null
    QString valueName; // "DATE", as the help shows it; empty for an option without a value
    QString help;      // one line for the help
};

struct ProgramSyntax {
    QString name;        // "lurm-migrate"
    QString synopsis;    // the arguments after the name: "DIR ADDRESS"
    QString description; // what the program does, and what its arguments are
    int fewestArguments = 0;
    int mostArguments = 0;
    // Whether the options of the Qt platform (-platform NAME, -style NAME, -session ID, ...)
    // are let through for QApplication, which reads them itself.
    bool takesQtOptions = false;
    // The options that take a value, in the order the help lists them.
    std::vector<ValueOption> valueOptions;
};

struct CommandLine {
    QStringList arguments; // what is not an option, in order
    // The value of each option given, by its name; the last one counts when an option is
    // given twice.
    std::map<QString, QString> values;
    // Set when the program must end at once with this code; what it had to say is printed.
    std::optional<int> exitCode;
};

CommandLine readCommandLine(const ProgramSyntax& syntax, int argc, char** argv);

// An argument the program cannot use (a directory that does not exist, say): tells `what`
// on standard error with the usage; returns the exit code 2 the program ends with.
int badArgument(const ProgramSyntax& syntax, const QString& what);

} // namespace lurm
