// Reads PDFs back with poppler's command-line tools: the text, the page count and a
// page rendered as a picture, for tests of what the collector and the tool print.
#pragma once

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>
#include <vector>

namespace wabrin::test {

// What a poppler tool printed on stdout; empty when it could not run.
inline QString RunPoppler(const QString& tool, const QStringList& args) {
    QProcess process;
    process.start(tool, args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString PdfText(const QString& pdf) {
    return RunPoppler(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
}

// The text of each page in its layout (pdftotext -layout), the first page first.
inline std::vector<QString> PdfPageTexts(const QString& pdf) {
    const QString text = RunPoppler(QStringLiteral("pdftotext"),
                                    {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    std::vector<QString> pages;
    for (const QString& page : text.split(u'\f'))
        pages.push_back(page);
    if (!pages.empty() && pages.back().trimmed().isEmpty())
        pages.pop_back(); // after the last page's form feed
    return pages;
}

// A word of a PDF with its box in points (pdftotext -bbox), and its page's size.
struct PdfWord {
    int page = 0; // from 1
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    double pageWidth = 0, pageHeight = 0;
    QString text;
};

inline std::vector<PdfWord> PdfWords(const QString& pdf) {
    const QString boxes = RunPoppler(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    const QRegularExpression page(
        QString::fromUtf8(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re"));
    const QRegularExpression word(QString::fromUtf8(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re"));
    std::vector<PdfWord> words;
    int nPage = 0;
    double width = 0, height = 0;
    for (const QString& line : boxes.split(u'\n')) {
        if (const QRegularExpressionMatch p = page.match(line); p.hasMatch()) {
            ++nPage;
            width = p.captured(1).toDouble();
            height = p.captured(2).toDouble();
            continue;
        }
        if (const QRegularExpressionMatch w = word.match(line); w.hasMatch())
            words.push_back({nPage, w.captured(1).toDouble(), w.captured(2).toDouble(),
                             w.captured(3).toDouble(), w.captured(4).toDouble(), width, height,
                             w.captured(5)});
    }
    return words;
}

// The words that reach past a margin (in points) of their page, with a point's leeway.
inline std::vector<PdfWord> WordsOutsideMargins(const std::vector<PdfWord>& words, double margin) {
    std::vector<PdfWord> outside;
    for (const PdfWord& w : words)
        if (w.xMin < margin - 1 || w.yMin < margin - 1 || w.xMax > w.pageWidth - margin + 1 ||
            w.yMax > w.pageHeight - margin + 1)
            outside.push_back(w);
    return outside;
}

// The "Pages:" line of pdfinfo; -1 when the file is not a PDF.
inline int PdfPageCount(const QString& pdf) {
    const QString info = RunPoppler(QStringLiteral("pdfinfo"), {pdf});
    for (const QString& line : info.split('\n'))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// One page (1-based) rendered at dpi dots per inch.
inline QImage RenderPdfPage(const QString& pdf, int nPage, int dpi) {
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("page"));
    const QString page = QString::number(nPage);
    RunPoppler(QStringLiteral("pdftoppm"),
               {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-r"),
                QString::number(dpi), QStringLiteral("-f"), page, QStringLiteral("-l"), page, pdf,
                stem});
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// Mean absolute difference per colour channel (0-255) of two pictures of one size.
inline double MeanDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull())
        return 255.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) +
                   std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    return sum / (3.0 * x.width() * x.height());
}

} // namespace wabrin::test
