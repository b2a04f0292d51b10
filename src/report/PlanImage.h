// A plan's image, read straight from its decoded picture file: the one reader of plans
// for the site view, the report and wabrin-tool map. An uncompressed 24-bit picture
// becomes a 24-bit image over the file's own bytes (its rows put top first where they
// lie), every other depth is read into 32-bit pixels. The image is made at the picture's
// size: only the collector's own plan limits apply, never an image reader's.
#pragma once

#include "bitmap/Picture.h"
#include "platform/Result.h"
#include "platform/UnfilledBytes.h"

#include <QImage>
#include <cstdint>
#include <memory>
#include <string>

namespace wabrin {

class CFileReplacement;

// A plan image and the decoded picture file it was read from, kept for writing that file
// after the plan is shown: for a 24-bit picture the image's own bytes (nothing writes
// into them while it is shown: they are only read), else the file beside the image.
struct PlanPicture {
    QImage image;
    std::shared_ptr<UnfilledBytes> file;
    bool bImageOwnsFile = false;
    std::size_t nRowsAt = 0; // where the rows lie in file
    std::size_t nStride = 0;
    std::size_t nRows = 0;
    bool bRowsTurned = false; // the rows, bottom-up in the picture, were put top first
};

// Reads the picture into an image; a picture that is not valid, or that CheckPlanSize
// refuses, is refused with the picture reader's code and text and leaves file as it was. An
// uncompressed 24-bit picture is taken without a copy: file is moved into the image, which keeps
// the bytes (rows top first) for as long as it lives; other pictures leave file as it was.
Result<QImage> ReadPlanImage(UnfilledBytes& file);
// The same, keeping the picture file: it is moved out of file either way.
Result<PlanPicture> ReadPlanPicture(UnfilledBytes& file);
// Writes the decoded picture file the plan was read from, byte for byte as it was decoded.
Status WritePlanPicture(const PlanPicture& plan, CFileReplacement& out);

// The plan image of the projection file at path, decoded in memory without work files
// (for pictures of a plan: the report, wabrin-tool map). The projection's own failures
// carry no code; the picture's carry the reader's.
Result<QImage> ReadPlan(const std::string& path);

} // namespace wabrin
