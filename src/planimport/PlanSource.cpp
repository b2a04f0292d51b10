/*
 * Reads a floor plan of one of three kinds, PDF, SVG or a raster picture, and draws the chosen
 * page into a white RGB32 image. KindOf decides the kind from the first kilobyte and the name.
 * ExaminePlan then reports the page count and a default resolution, and DrawPlan draws with the
 * choice's page and resolution; each loads the file afresh. A vector page gets a resolution that
 * puts a set number of pixels across its long side. Its size is checked before pixels are
 * allocated; a picture is checked before reading when its size is known, and again after. Refusals
 * are worded for the surveyor.
 */
#include "planimport/PlanSource.h"

#include "bitmap/Picture.h"
#include "plan/SitePlan.h"

#include <QImageReader>
#include <QPainter>
#include <QPdfDocument>
#include <QSvgRenderer>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace wabrin {
namespace {

// PDF user space and SVG user units per inch.
constexpr double kPdfUnitsPerInch = 72.0;
constexpr double kSvgUnitsPerInch = 96.0;

// The cast to unsigned char keeps std::tolower defined for bytes above 127.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool HasExtension(const std::string& path, std::initializer_list<const char*> extensions) {
    const std::string lower = Lower(path);
    return std::any_of(extensions.begin(), extensions.end(), [&](const char* ext) {
        const std::size_t n = std::strlen(ext);
        // The name must be longer than the extension, so a file named just ".pdf" does not match.
        return lower.size() > n && lower.compare(lower.size() - n, n, ext) == 0;
    });
}

// The kind from the first bytes, else from the name: a file named .pdf that holds no PDF
// is then refused as one, rather than as a picture Qt does not know.
Result<PlanKind> KindOf(const std::string& path) {
    std::FILE* pFile = std::fopen(path.c_str(), "rb");
    if (!pFile)
        return SystemFailure("open", path, errno);
    char head[1024];
    // A file shorter than 1024 bytes gives fewer bytes, and only those n are searched.
    const std::size_t n = std::fread(head, 1, sizeof head, pFile);
    std::fclose(pFile);
    // PDF is tested first, so "plan.svg" whose head holds "%PDF-" is read as a PDF.
    const std::string text(head, n);
    // PDF readers accept the header anywhere in the first kilobyte.
    if (text.find("%PDF-") != std::string::npos || HasExtension(path, {".pdf"}))
        return PlanKind::Pdf;
    if (HasExtension(path, {".svg", ".svgz"}) || text.find("<svg") != std::string::npos)
        return PlanKind::Svg;
    return PlanKind::Picture;
}

std::string DpiText(double dpi) {
    char text[32];
    // With %g, 150 shows as "150" and 72.5 as "72.5".
    std::snprintf(text, sizeof text, "%g", dpi);
    return text;
}

// Refused unless w x h fits a projection picture: what begins the sentence.
Status CheckSize(const std::string& path, const std::string& what, long long w, long long h,
                 const char* pAdvice) {
    const std::string size = std::to_string(w) + " x " + std::to_string(h) + " pixels";
    // The side limit is tested first, so a picture too wide is refused for its side, not its pixel
    // total.
    if (w > CSitePlan::kMaxPlanSide || h > CSitePlan::kMaxPlanSide)
        return Failure{{},
                       path,
                       0,
                       what + " " + size + "; a projection picture may be at most " +
                           std::to_string(CSitePlan::kMaxPlanSide) + " pixels wide or high" +
                           pAdvice + "."};
    // The product is taken in unsigned long long, so 65535 x 65535 cannot overflow.
    if (static_cast<unsigned long long>(w) * static_cast<unsigned long long>(h) > kMaxPicturePixels)
        return Failure{{},
                       path,
                       0,
                       what + " " + size + ", more than the " + std::to_string(kMaxPicturePixels) +
                           " pixels a projection picture may have" + pAdvice + "."};
    return {};
}

Failure NoSuchPage(const std::string& path, int nPage, int nPages, const char* pUnit) {
    // The unit is plural only when the count is not 1: "it has 3 pages; there is no page 5", or
    // "it has 1 picture; there is no picture 2".
    return Refusal("read", path,
                   "it has " + std::to_string(nPages) + " " + pUnit + (nPages == 1 ? "" : "s") +
                       "; there is no " + pUnit + " " + std::to_string(nPage));
}

double DefaultDpi(QSizeF units, double unitsPerInch) {
    const double longSide = std::max(units.width(), units.height());
    // This also catches a NaN size; such a page gets 1 dpi.
    if (!(longSide > 0))
        return 1;
    // This is the resolution that makes the long side kDefaultPlanLongSide pixels, rounded down to
    // a whole dpi and at least 1.
    return std::max(1.0, std::floor(kDefaultPlanLongSide * unitsPerInch / longSide));
}

long long Pixels(double units, double dpi, double unitsPerInch) {
    // Rounds to the nearest pixel, with at least one: a 595-point side at 150 dpi is 595 x 150 /
    // 72 = 1239.6, so 1240 pixels.
    return std::max(1LL, std::llround(units * dpi / unitsPerInch));
}

// A vector page drawn at dpi into white: the size checked before any pixel is drawn.
Result<QImage> WhitePage(const std::string& path, const std::string& what, QSizeF units, double dpi,
                         double unitsPerInch) {
    // The negated test also refuses NaN, and isfinite refuses infinity.
    if (!(dpi > 0) || !std::isfinite(dpi))
        return Refusal("draw", path, "a resolution must be a number of dots per inch above 0");
    const long long w = Pixels(units.width(), dpi, unitsPerInch);
    const long long h = Pixels(units.height(), dpi, unitsPerInch);
    // The check runs before the QImage exists, so a page too large is refused without trying to
    // allocate it.
    if (Status fits = CheckSize(path, what + " at " + DpiText(dpi) + " dpi would be", w, h,
                                "; choose a lower resolution");
        !fits)
        return fits.error();
    QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
    // A null QImage is how an allocation that failed shows.
    if (image.isNull())
        return Refusal("draw", path, "not enough memory for a picture of that size");
    image.fill(Qt::white);
    return image;
}

// The document loaded, or why not, in the surveyor's words.
Result<int> LoadPdf(QPdfDocument& document, const std::string& path) {
    switch (document.load(QString::fromStdString(path))) {
    case QPdfDocument::Error::None:
        break;
    case QPdfDocument::Error::FileNotFound:
        // A missing file is reported with ENOENT, in the same words as a failed open.
        return SystemFailure("open", path, ENOENT);
    case QPdfDocument::Error::IncorrectPassword:
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return Refusal("read", path,
                       "the PDF is encrypted; save it again without a password, then import "
                       "that copy");
    default:
        return Refusal("read", path, "it is not a PDF file, or one too damaged to read");
    }
    if (document.pageCount() <= 0)
        return Refusal("read", path, "the PDF has no pages");
    return document.pageCount();
}

Result<PlanFacts> ExaminePdf(const std::string& path, int nPage) {
    QPdfDocument document(nullptr);
    const Result<int> pages = LoadPdf(document, path);
    if (!pages)
        return pages.error();
    // Pages count from 1 for the surveyor but from 0 for QPdfDocument, hence nPage - 1 below.
    if (nPage < 1 || nPage > pages.value())
        return NoSuchPage(path, nPage, pages.value(), "page");
    return PlanFacts{PlanKind::Pdf, pages.value(),
                     DefaultDpi(document.pagePointSize(nPage - 1), kPdfUnitsPerInch)};
}

Result<QImage> DrawPdf(const std::string& path, const PlanChoice& choice, double& dpi) {
    QPdfDocument document(nullptr);
    const Result<int> pages = LoadPdf(document, path);
    if (!pages)
        return pages.error();
    if (choice.nPage < 1 || choice.nPage > pages.value())
        return NoSuchPage(path, choice.nPage, pages.value(), "page");
    const QSizeF points = document.pagePointSize(choice.nPage - 1);
    // dpi is set before the size check, so a refused page still reports the resolution it was
    // tried at.
    dpi = choice.dpi.value_or(DefaultDpi(points, kPdfUnitsPerInch));
    Result<QImage> page =
        WhitePage(path, "Page " + std::to_string(choice.nPage) + " of '" + path + "'", points, dpi,
                  kPdfUnitsPerInch);
    if (!page)
        return page;
    // The page's own background is transparent where it paints nothing: laid on white,
    // with its annotations (a plan's markups) as a viewer shows them.
    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    // The page is rendered at the white image's size, so it fills that image.
    const QImage drawn = document.render(choice.nPage - 1, page->size(), options);
    if (drawn.isNull())
        return Refusal("draw", path, "page " + std::to_string(choice.nPage) + " cannot be drawn");
    // The temporary painter is destroyed at the end of this statement, which finishes the painting
    // before the page is returned.
    QPainter(&page.value()).drawImage(0, 0, drawn);
    return page;
}

Result<QSizeF> SvgSize(const QSvgRenderer& renderer, const std::string& path) {
    if (!renderer.isValid())
        return Refusal("read", path, "it is not an SVG drawing");
    const QSizeF size = renderer.defaultSize();
    if (size.isEmpty())
        return Refusal("read", path, "the SVG drawing has no size");
    return size;
}

Result<QImage> DrawSvg(const std::string& path, const PlanChoice& choice, double& dpi) {
    QSvgRenderer renderer(QString::fromStdString(path));
    const Result<QSizeF> size = SvgSize(renderer, path);
    if (!size)
        return size.error();
    // An SVG drawing has exactly one page.
    if (choice.nPage != 1)
        return NoSuchPage(path, choice.nPage, 1, "page");
    dpi = choice.dpi.value_or(DefaultDpi(size.value(), kSvgUnitsPerInch));
    Result<QImage> page =
        WhitePage(path, "The drawing '" + path + "'", size.value(), dpi, kSvgUnitsPerInch);
    if (!page)
        return page;
    QPainter painter(&page.value());
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    // The drawing's default size is scaled to the whole pixel rectangle.
    renderer.render(&painter, QRectF(QPointF(0, 0), page->size()));
    return page;
}

Result<QImage> DrawPicture(const std::string& path, const PlanChoice& choice) {
    // A picture has its own pixels, so a resolution given for one is refused, not ignored.
    if (choice.dpi)
        return Refusal("read", path,
                       "it is a picture of its own pixels; a resolution is for PDF and SVG plans");
    QImageReader reader(QString::fromStdString(path));
    if (choice.nPage != 1) {
        // Formats that cannot count their images report 0 or less, which counts as one. A failed
        // jump is reported as a missing picture too.
        const int nImages = std::max(1, reader.imageCount());
        if (choice.nPage < 1 || choice.nPage > nImages || !reader.jumpToImage(choice.nPage - 1))
            return NoSuchPage(path, choice.nPage, nImages, "picture");
    }
    const QSize size = reader.size();
    // A picture the collector would refuse is refused in the collector's own words.
    if (size.isValid())
        if (Status fits = CheckPlanSize(size.width(), size.height()); !fits)
            return Verdict(path, PictureFaultText(fits.error()), fits.error().code);
    if (size.isValid())
        if (Status fits =
                CheckSize(path, "The picture '" + path + "' is", size.width(), size.height(), "");
            !fits)
            return fits.error();
    // Qt refuses images above its allocation limit (128 MB unless raised): allow the
    // largest picture at up to 8 bytes a pixel (16 bits per colour).
    QImageReader::setAllocationLimit(static_cast<int>(kMaxPicturePixels * 8 >> 20));
    QImage image = reader.read();
    if (image.isNull())
        return Refusal("read the picture", path, reader.errorString().toStdString());
    // Both checks run again on the read image, because the reader may not have known the size
    // beforehand.
    if (Status fits = CheckPlanSize(image.width(), image.height()); !fits)
        return Verdict(path, PictureFaultText(fits.error()), fits.error().code);
    if (Status fits =
            CheckSize(path, "The picture '" + path + "' is", image.width(), image.height(), "");
        !fits)
        return fits.error();
    if (image.hasAlphaChannel()) {
        // Transparent parts of a plan are paper: white, as a viewer shows them.
        QImage white(image.size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        QPainter(&white).drawImage(0, 0, image);
        return white;
    }
    // Images without alpha need no compositing, only the conversion to the 32-bit format the
    // bitmap maker reads.
    image.convertTo(QImage::Format_RGB32);
    return image;
}

} // namespace

Result<PlanFacts> ExaminePlan(const std::string& path, int nPage) {
    const Result<PlanKind> kind = KindOf(path);
    if (!kind)
        return kind.error();
    if (kind.value() == PlanKind::Pdf)
        return ExaminePdf(path, nPage);
    if (kind.value() == PlanKind::Svg) {
        QSvgRenderer renderer(QString::fromStdString(path));
        const Result<QSizeF> size = SvgSize(renderer, path);
        if (!size)
            return size.error();
        if (nPage != 1)
            return NoSuchPage(path, nPage, 1, "page");
        return PlanFacts{PlanKind::Svg, 1, DefaultDpi(size.value(), kSvgUnitsPerInch)};
    }
    QImageReader reader(QString::fromStdString(path));
    if (!reader.canRead())
        return Refusal("read the picture", path, reader.errorString().toStdString());
    // As when drawing, a count the format cannot give counts as one picture.
    const int nImages = std::max(1, reader.imageCount());
    if (nPage < 1 || nPage > nImages)
        return NoSuchPage(path, nPage, nImages, "picture");
    // A picture has no drawing resolution, so its dpi is 0.
    return PlanFacts{PlanKind::Picture, nImages, 0};
}

Result<QImage> DrawPlan(const std::string& path, const PlanChoice& choice, double* pDpiUsed) {
    const Result<PlanKind> kind = KindOf(path);
    if (!kind)
        return kind.error();
    double dpi = 0;
    Result<QImage> image = kind.value() == PlanKind::Pdf   ? DrawPdf(path, choice, dpi)
                           : kind.value() == PlanKind::Svg ? DrawSvg(path, choice, dpi)
                                                           : DrawPicture(path, choice);
    // The resolution is passed out even when drawing failed; for a picture it stays 0.
    if (pDpiUsed)
        *pDpiUsed = dpi;
    return image;
}

} // namespace wabrin
