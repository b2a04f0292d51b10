// One floor-plan drawing made as customers send it: PDF pages, an SVG, raster pictures,
// and the PDFs a plan import must refuse. The drawing is a list of shapes, so the SVG
// text and the painted versions are the same drawing by construction.
#pragma once

#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <fstream>
#include <string>
#include <vector>

namespace wabrin::test {

// The drawing's own units: 800 x 600, y downwards.
inline constexpr int kPlanWidth = 800;
inline constexpr int kPlanHeight = 600;

struct Shape {
    enum Kind { Rect, Line, Circle } kind;
    double a, b, c, d;  // rect x, y, w, h; line x1, y1, x2, y2; circle cx, cy, r, unused
    double strokeWidth; // 0: no outline
    QColor fill;        // invalid: no fill
};

// Walls, a column, stairs and a cupboard of a small floor.
inline const std::vector<Shape>& FloorDrawing() {
    static const std::vector<Shape> shapes = {
        {Shape::Rect, 20, 20, 760, 560, 8, QColor()},
        {Shape::Line, 20, 300, 500, 300, 4, QColor()},
        {Shape::Line, 500, 20, 500, 420, 4, QColor()},
        {Shape::Line, 300, 300, 300, 580, 4, QColor()},
        {Shape::Line, 40, 560, 280, 320, 2, QColor()},
        {Shape::Circle, 650, 150, 40, 0, 3, QColor()},
        {Shape::Rect, 600, 450, 140, 90, 0, QColor(128, 128, 128)},
        {Shape::Rect, 380, 120, 40, 40, 0, QColor(0, 0, 0)},
    };
    return shapes;
}

// The drawing in the painter's current coordinates (scaled to the drawing's units).
inline void PaintFloor(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Shape& s : FloorDrawing()) {
        painter.setPen(s.strokeWidth > 0 ? QPen(Qt::black, s.strokeWidth) : QPen(Qt::NoPen));
        painter.setBrush(s.fill.isValid() ? QBrush(s.fill) : QBrush(Qt::NoBrush));
        if (s.kind == Shape::Rect)
            painter.drawRect(QRectF(s.a, s.b, s.c, s.d));
        else if (s.kind == Shape::Line)
            painter.drawLine(QPointF(s.a, s.b), QPointF(s.c, s.d));
        else
            painter.drawEllipse(QPointF(s.a, s.b), s.c, s.c);
    }
}

// The drawing at scale pixels per unit on white, as the reference of what a plan shows.
inline QImage FloorPicture(double scale = 1.0) {
    QImage image(int(kPlanWidth * scale), int(kPlanHeight * scale), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    PaintFloor(painter);
    return image;
}

inline std::string SvgFloor() {
    auto num = [](double v) { return QString::number(v).toStdString(); };
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"600\" "
                      "viewBox=\"0 0 800 600\">\n";
    for (const Shape& s : FloorDrawing()) {
        const std::string paint = " fill=\"" +
                                  (s.fill.isValid() ? s.fill.name().toStdString() : "none") +
                                  "\" stroke=\"" + (s.strokeWidth > 0 ? "black" : "none") +
                                  "\" stroke-width=\"" + num(s.strokeWidth) + "\"/>\n";
        if (s.kind == Shape::Rect)
            svg += "<rect x=\"" + num(s.a) + "\" y=\"" + num(s.b) + "\" width=\"" + num(s.c) +
                   "\" height=\"" + num(s.d) + "\"" + paint;
        else if (s.kind == Shape::Line)
            svg += "<line x1=\"" + num(s.a) + "\" y1=\"" + num(s.b) + "\" x2=\"" + num(s.c) +
                   "\" y2=\"" + num(s.d) + "\"" + paint;
        else
            svg += "<circle cx=\"" + num(s.a) + "\" cy=\"" + num(s.b) + "\" r=\"" + num(s.c) +
                   "\"" + paint;
    }
    return svg + "</svg>\n";
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A PDF of nPages pages of 600 x 450 points (800 x 600 pixels at 96 dpi); the floor is on
// page nFloorPage, the other pages carry something else.
inline bool WritePdfFloor(const std::string& path, int nPages, int nFloorPage) {
    QPdfWriter writer(QString::fromStdString(path));
    writer.setResolution(72); // a unit is a point
    writer.setPageSize(QPageSize(QSizeF(600, 450), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    if (!painter.isActive())
        return false;
    for (int nPage = 1; nPage <= nPages; ++nPage) {
        if (nPage > 1)
            writer.newPage();
        painter.save();
        painter.scale(600.0 / kPlanWidth, 600.0 / kPlanWidth);
        if (nPage == nFloorPage) {
            PaintFloor(painter);
        } else { // a cover or a legend page: not the floor
            painter.setBrush(QColor(0, 0, 160));
            painter.drawRect(QRectF(100 * nPage, 100, 300, 300));
        }
        painter.restore();
    }
    return painter.end();
}

inline bool WritePictureFloor(const std::string& path, const char* format) {
    QImageWriter writer(QString::fromStdString(path), format);
    writer.setQuality(100); // WebP: lossless
    return writer.write(FloorPicture());
}

// A PDF of the given objects (numbered from 1) with a correct cross-reference table.
inline std::string PdfOfObjects(const std::vector<std::string>& objects,
                                const std::string& trailerExtra = {}) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " +
           trailerExtra + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// A one-page PDF locked with a user password nobody here knows (standard security,
// RC4 40-bit): a reader cannot open it without the password.
inline std::string EncryptedPdf() {
    const std::string o(64, 'A'), u(64, '5');
    return PdfOfObjects({"<< /Type /Catalog /Pages 2 0 R >>",
                         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
                         "<< /Filter /Standard /V 1 /R 2 /O <" + o + "> /U <" + u + "> /P -4 >>"},
                        "/Encrypt 4 0 R /ID [<00112233445566778899AABBCCDDEEFF> "
                        "<00112233445566778899AABBCCDDEEFF>]");
}

inline std::string PdfWithoutPages() {
    return PdfOfObjects(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
}

} // namespace wabrin::test
