#pragma once
// Reading what a PDF really says, through poppler's pdftotext: the words of each page
// with their boxes (in millimetres from the paper's top left corner), and the page text
// as laid out.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <vector>

namespace lurm::test {

struct PdfWord {
    int page = 0; // from 1
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0; // mm
};

inline QByteArray runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

inline std::vector<PdfWord> pdfWords(const QString& pdf) {
    const double mmPerPoint = 25.4 / 72.0;
    std::vector<PdfWord> words;
    QXmlStreamReader xml(
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    int page = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const auto a = xml.attributes();
            PdfWord w;
            w.page = page;
            w.xMin = a.value(QLatin1String("xMin")).toDouble() * mmPerPoint;
            w.yMin = a.value(QLatin1String("yMin")).toDouble() * mmPerPoint;
            w.xMax = a.value(QLatin1String("xMax")).toDouble() * mmPerPoint;
            w.yMax = a.value(QLatin1String("yMax")).toDouble() * mmPerPoint;
            w.text = xml.readElementText();
            words.push_back(w);
        }
    }
    return words;
}

// The first word equal to `text` (on `page`, or on any page when 0); nullptr if none.
inline const PdfWord* findWord(const std::vector<PdfWord>& words, const QString& text,
                               int page = 0) {
    for (const PdfWord& w : words)
        if (w.text == text && (page == 0 || w.page == page))
            return &w;
    return nullptr;
}

// The words on the line of `word` (those on its page whose top lies within `tolerance`
// mm of its top, and that start left of `rightOf` mm), left to right.
inline std::vector<PdfWord> wordsOnLine(const std::vector<PdfWord>& words, const PdfWord& word,
                                        double tolerance = 1.5, double rightOf = 1e9) {
    std::vector<PdfWord> line;
    for (const PdfWord& w : words)
        if (w.page == word.page && std::abs(w.yMin - word.yMin) < tolerance && w.xMin < rightOf)
            line.push_back(w);
    std::sort(line.begin(), line.end(),
              [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
    return line;
}

inline QStringList textsOf(const std::vector<PdfWord>& line) {
    QStringList out;
    for (const PdfWord& w : line)
        out << w.text;
    return out;
}

// The texts of the line of the first word `first` on `page`, left to right; empty when
// there is no such word.
inline QStringList lineOf(const std::vector<PdfWord>& words, const QString& first, int page = 1,
                          double tolerance = 1.5, double rightOf = 1e9) {
    const PdfWord* start = findWord(words, first, page);
    return start ? textsOf(wordsOnLine(words, *start, tolerance, rightOf)) : QStringList{};
}

// Every page's text as pdftotext -layout lays it out; pages are separated by form feeds.
inline QString pdfLayoutText(const QString& pdf) {
    return QString::fromUtf8(runTool(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
}

inline QStringList pdfPagesText(const QString& pdf) {
    QStringList pages = pdfLayoutText(pdf).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// "Pages:" and "Page size:" of pdfinfo.
inline int pdfPageCount(const QString& pdf) {
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf}));
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return 0;
}

inline QString pdfPageSize(const QString& pdf) {
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf}));
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Page size:")))
            return line.mid(10).trimmed();
    return {};
}

} // namespace lurm::test
