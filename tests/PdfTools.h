// Reads PDFs back with poppler's command-line tools: the text, the page count and a
// page rendered as a picture, for tests of what the collector and the tool print.
#pragma once

#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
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

// The "Pages:" line of pdfinfo; -1 when the file is not a PDF.
inline int PdfPageCount(const QString& pdf) {
    const QString info = RunPoppler(QStringLiteral("pdfinfo"), {pdf});
    for (const QString& line : info.split('\n'))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// A word of a page as pdftotext -bbox places it, in points from the page's top left.
struct PdfWord {
    int page = 0; // 1-based
    QString text;
    QRectF box;
};
struct PdfLayout {
    std::vector<QSizeF> pages; // each page's size in points
    std::vector<PdfWord> words;
};
inline PdfLayout PdfWordBoxes(const QString& pdf) {
    PdfLayout layout;
    const QString html = RunPoppler(QStringLiteral("pdftotext"),
                                    {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression page(
        QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (const QString& line : html.split('\n')) {
        if (const QRegularExpressionMatch m = page.match(line); m.hasMatch()) {
            layout.pages.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
        } else if (const QRegularExpressionMatch w = word.match(line); w.hasMatch()) {
            const double x0 = w.captured(1).toDouble(), y0 = w.captured(2).toDouble();
            layout.words.push_back({static_cast<int>(layout.pages.size()), w.captured(5),
                                    QRectF(QPointF(x0, y0), QPointF(w.captured(3).toDouble(),
                                                                    w.captured(4).toDouble()))});
        }
    }
    return layout;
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
