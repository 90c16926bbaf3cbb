#include "command_line/command_line.h"

#include <QCoreApplication>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

namespace lurm {

namespace {

// The options of the Qt platform that QApplication reads from the command line; the
// session manager restarts a program with -session.
const QStringList qtOptionsWithValue = {
    QStringLiteral("-platform"),        QStringLiteral("-platformpluginpath"),
    QStringLiteral("-platformtheme"),   QStringLiteral("-plugin"),
    QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowicon"),
    QStringLiteral("-qwindowtitle"),    QStringLiteral("-session"),
    QStringLiteral("-style"),           QStringLiteral("-stylesheet"),
    QStringLiteral("-display"),
};
const QStringList qtOptionsAlone = {QStringLiteral("-reverse"), QStringLiteral("-widgetcount")};

QString usageLine(const ProgramSyntax& syntax) {
    return QCoreApplication::translate("CommandLine", "usage: %1 [OPTION]... %2\n")
        .arg(syntax.name, syntax.synopsis);
}

// One line of the options' help: what is typed, then its text.
struct OptionLine {
    QString typed; // "  -o, --output FILE"
    QString help;
};

std::vector<OptionLine> optionLines(const ProgramSyntax& syntax) {
    std::vector<OptionLine> lines;
    for (const ValueOption& o : syntax.valueOptions) {
        const QString letter =
            o.letter.isNull() ? QStringLiteral("    ") : QStringLiteral("-%1, ").arg(o.letter);
        lines.push_back({QStringLiteral("  %1--%2 %3")
                             .arg(letter, o.name, o.valueName)
                             .trimmed()
                             .prepend(QStringLiteral("  ")),
                         o.help});
    }
    lines.push_back({QStringLiteral("  -h, --help"),
                     QCoreApplication::translate("CommandLine", "show this help and exit")});
    lines.push_back({QStringLiteral("      --version"),
                     QCoreApplication::translate("CommandLine", "show the version and exit")});
    return lines;
}

// Every option's text starts in one column, two spaces after the longest option.
QString optionsText(const ProgramSyntax& syntax) {
    const std::vector<OptionLine> lines = optionLines(syntax);
    qsizetype column = 0;
    for (const OptionLine& line : lines)
        column = std::max(column, line.typed.size() + 2);
    QString text = QCoreApplication::translate("CommandLine", "\nOptions:\n");
    for (const OptionLine& line : lines)
        text += line.typed.leftJustified(column) + line.help + QLatin1Char('\n');
    if (syntax.takesQtOptions)
        text += QCoreApplication::translate(
            "CommandLine", "The options of the Qt platform (-platform NAME, -style NAME, ...) are\n"
                           "accepted too.\n");
    return text;
}

int printed(std::FILE* file, const QString& text, int code) {
    QTextStream(file) << text;
    return code;
}

int mistake(const ProgramSyntax& syntax, const QString& what) {
    return printed(stderr,
                   QStringLiteral("%1: %2\n").arg(syntax.name, what) + usageLine(syntax) +
                       QCoreApplication::translate("CommandLine", "'%1 --help' tells more.\n")
                           .arg(syntax.name),
                   2);
}

// How many words a Qt option at `word` takes (itself and its value), 0 when it is none.
int qtOptionLength(const QString& word) {
    if (qtOptionsAlone.contains(word))
        return 1;
    if (qtOptionsWithValue.contains(word))
        return 2;
    if (qtOptionsWithValue.contains(word.section(QLatin1Char('='), 0, 0)))
        return 1;
    return 0;
}

// The option with a value that `word` names ("--day", "--day=...", "-o"), if any.
const ValueOption* valueOption(const ProgramSyntax& syntax, const QString& word) {
    for (const ValueOption& o : syntax.valueOptions) {
        if (word == QLatin1String("--") + o.name ||
            word.startsWith(QLatin1String("--") + o.name + QLatin1Char('=')))
            return &o;
        if (!o.letter.isNull() && word == QStringLiteral("-%1").arg(o.letter))
            return &o;
    }
    return nullptr;
}

} // namespace

QString projectVersion() {
    return QStringLiteral(LURM_VERSION);
}

CommandLine readCommandLine(const ProgramSyntax& syntax, int argc, char** argv) {
    CommandLine line;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const QString word = QString::fromLocal8Bit(argv[i]);
        const bool option = !optionsEnded && word.startsWith(QLatin1Char('-')) && word.size() > 1;
        if (!option) {
            line.arguments << word;
        } else if (word == QLatin1String("--")) {
            optionsEnded = true;
        } else if (word == QLatin1String("--help") || word == QLatin1String("-h")) {
            line.exitCode =
                printed(stdout, usageLine(syntax) + syntax.description + optionsText(syntax), 0);
            return line;
        } else if (word == QLatin1String("--version")) {
            line.exitCode =
                printed(stdout, QStringLiteral("%1 %2\n").arg(syntax.name, projectVersion()), 0);
            return line;
        } else if (const ValueOption* o = valueOption(syntax, word)) {
            if (o->valueName.isEmpty()) {
                line.values[o->name] = QString();
            } else if (const qsizetype equals = word.indexOf(QLatin1Char('=')); equals > 0) {
                line.values[o->name] = word.mid(equals + 1);
            } else if (i + 1 < argc) {
                line.values[o->name] = QString::fromLocal8Bit(argv[++i]);
            } else {
                line.exitCode = mistake(
                    syntax, QCoreApplication::translate("CommandLine", "option '%1' needs a value")
                                .arg(word));
                return line;
            }
        } else if (const int length = syntax.takesQtOptions ? qtOptionLength(word) : 0) {
            i += length - 1;
        } else {
            line.exitCode = mistake(
                syntax,
                QCoreApplication::translate("CommandLine", "unknown option '%1'").arg(word));
            return line;
        }
    }
    if (line.arguments.size() < syntax.fewestArguments)
        line.exitCode =
            mistake(syntax, QCoreApplication::translate("CommandLine", "too few arguments"));
    else if (line.arguments.size() > syntax.mostArguments)
        line.exitCode =
            mistake(syntax, QCoreApplication::translate("CommandLine", "too many arguments"));
    return line;
}

int badArgument(const ProgramSyntax& syntax, const QString& what) {
    return mistake(syntax, what);
}

} // namespace lurm
