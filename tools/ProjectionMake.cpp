// wabrin-tool projection make: a projection file from a customer's floor plan (a PDF
// page, an SVG drawing or a picture). Qt draws the plan, so this runs in the drawing
// module; the family's other commands and its argument checks are in Projection.cpp.
#include "DrawingApp.h"
#include "ToolCommands.h"

#include "planimport/PlanImport.h"
#include "platform/PosixFile.h"
#include "platform/ReplaceFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace wabrin::tool {

int MakeProjection(const ProjectionMakeArgs& args) {
    const CDrawingApp app;
    const Result<MadeProjection> made =
        MakePlanProjection(args.strPlan, {args.nPage, args.dpi}, args.reference);
    if (!made)
        return Fail(made.error());
    if (Status written = ReplaceFileWith(args.strOut, made->file); !written)
        return Fail(written.error());
    std::string from;
    if (made->kind != PlanKind::Picture) {
        char text[96];
        std::snprintf(text, sizeof text, "; page %d of %d at %g dpi", made->nPage, made->nPages,
                      made->dpi);
        from = text;
    }
    std::printf("%s: %d x %d picture, %zu bytes coded into %zu%s\n",
                LastPathComponent(args.strOut).c_str(), made->nWidth, made->nHeight,
                made->nBitmapBytes, made->nStreamBytes, from.c_str());
    return 0;
}

} // namespace wabrin::tool
