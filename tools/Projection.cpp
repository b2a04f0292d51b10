// wabrin-tool projection: show what a projection file holds, decode its picture as the
// collector does, and make a projection file from a surveyor's own floor plan picture.
// Reading a plan needs Qt: 'make' runs in the drawing module (ProjectionMake.cpp),
// the rest here.
#include "DrawEntry.h"
#include "ToolCommands.h"

#include "bitmap/Picture.h"
#include "plan/Compression.h"
#include "plan/SiteProjection.h"
#include "platform/ByteOrder.h"
#include "platform/FileError.h"
#include "platform/PosixFile.h"
#include "platform/ReplaceFile.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace wabrin::tool {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Shown for "projection --help" and with errors about the command word. Each command's own text is
// picked through the table in RunProjection.
constexpr const char* kProjectionHelp =
    "usage: wabrin-tool projection <command> ...\n"
    "\n"
    "commands:\n"
    "  info FILE.qpf            file name and length, N, L, the picture's size and\n"
    "                           depth, the six reference values\n"
    "  decode FILE.qpf OUT.bmp  load as the collector does (FILE.qpfc and FILE.qpfb\n"
    "                           stay beside it) and write the decoded picture\n"
    "  make PLAN OUT.qpf [--page N] [--dpi D] [--reference V1,V2,V3,V4,V5,V6]\n"
    "                           make a projection from a floor plan: a PDF page, an\n"
    "                           SVG drawing, or a PNG, JPEG, GIF, BMP, TIFF or WebP\n"
    "                           picture\n"
    "\n"
    "'wabrin-tool projection <command> --help' describes a command.\n";

constexpr const char* kInfoHelp =
    "usage: wabrin-tool projection info FILE.qpf\n"
    "\n"
    "Prints the file name and length, N and L of the picture block, the picture's size\n"
    "and depth, and the six reference values. The file is only read.\n";

constexpr const char* kDecodeHelp =
    "usage: wabrin-tool projection decode FILE.qpf OUT.bmp\n"
    "\n"
    "Loads the projection as the collector does (its work files FILE.qpfc and\n"
    "FILE.qpfb stay beside it) and writes the decoded picture to OUT.bmp.\n";

constexpr const char* kMakeHelp =
    "usage: wabrin-tool projection make PLAN OUT.qpf [--page N] [--dpi D]\n"
    "                                   [--reference V1,V2,V3,V4,V5,V6]\n"
    "\n"
    "Makes a projection file from a floor plan: a page of a PDF, an SVG drawing, or a\n"
    "PNG, JPEG, GIF, BMP, TIFF or WebP picture. PDF and SVG plans are drawn with\n"
    "antialiasing on white.\n"
    "\n"
    "  --page N       the page of a PDF (or picture of a multi-page TIFF); default 1\n"
    "  --dpi D        the resolution of a PDF or SVG plan in dots per inch (an SVG has\n"
    "                 96 units to the inch); default: about 4000 pixels on the long side\n"
    "  --reference V1,V2,V3,V4,V5,V6\n"
    "                 the reference values (default 0), in the order 'info' shows them\n"
    "\n"
    "A projection picture may have at most 134217728 pixels and 65535 on a side; a\n"
    "larger plan is refused before it is drawn.\n";

// Reads only the file's beginning: the header, the stream head and at most 64 KiB of coded bits.
// Only that part is decoded, enough to reach the picture's headers, so a large file is never read
// whole.
int Info(const std::string& strPath) {
    CPosixFile file;
    std::uint64_t nLength = 0;
    if (Status opened = file.OpenRegular(strPath); !opened)
        return Fail(opened.error());
    if (!file.Length(nLength))
        return Fail(FileErrorText("read", strPath, file.Error()));
    // The header, the stream's head and enough coded bits for the picture's headers.
    Bytes head(CSiteProjection::kHeaderBytes + CCompression::kHeadBytes + 64 * 1024);
    // A short file returns fewer bytes, and head is cut to what was read before anything is
    // checked.
    const std::int64_t got = file.Read(head.data(), head.size());
    if (got < 0)
        return Fail(FileErrorText("read", strPath, file.Error()));
    head.resize(static_cast<std::size_t>(got));
    std::printf("file:      %s\n", LastPathComponent(strPath).c_str());
    std::printf("length:    %llu bytes\n", static_cast<unsigned long long>(nLength));
    // The name and length are printed before this check, so even a truncated file shows them.
    if (head.size() < CSiteProjection::kHeaderBytes + CCompression::kHeadBytes)
        return Fail("'" + strPath + "' ends before the head of its picture block");
    const std::uint8_t* stream = head.data() + CSiteProjection::kHeaderBytes;
    // N is the first little-endian word after the header. The unsigned subtraction cannot wrap,
    // because passing the size check means nLength is at least kHeaderBytes plus kHeadBytes.
    std::printf("N:         %u bytes%s\n", le::U32(stream),
                le::U32(stream) > nLength - CSiteProjection::kHeaderBytes
                    ? " (beyond the end of the file)"
                    : "");
    std::printf("L:         %u bytes\n", le::U32(stream + 4));

    auto pDecoder = std::make_unique<CCompression>("", "");
    // The frequencies come from offset 8 of the stream head, after N and L, and BuildTree must
    // follow them before anything is decoded.
    pDecoder->SetFrequencies(stream + 8);
    pDecoder->BuildTree();
    const std::size_t nCoded =
        head.size() - CSiteProjection::kHeaderBytes - CCompression::kHeadBytes;
    // Room for eight bytes per coded byte plus kOutSlack, then cut to the count that DecodeFast
    // returns. The partial picture needs only its headers readable.
    Bytes picture(8 * nCoded + CCompression::kOutSlack);
    picture.resize(pDecoder->DecodeFast(stream + CCompression::kHeadBytes, nCoded, picture.data()));
    const Result<PictureInfo> headers = ReadPictureHeaders(picture);
    // Headers that cannot be read are reported on the line but do not fail the command: the
    // reference values still print and the status is 0.
    if (headers) {
        const PictureInfo& info = headers.value();
        std::printf("picture:   %d x %d, %u bits per pixel%s%s\n", info.nWidth, info.nHeight,
                    info.nBitCount,
                    info.nCompression == kBiRle8 || info.nCompression == kBiRle4
                        ? ", run-length coded"
                        : "",
                    info.bTopDown ? ", top-down" : "");
    } else {
        std::printf("picture:   unreadable (Error: %d: %s)\n", headers.error().code,
                    headers.error().reason.c_str());
    }
    const auto reference = CSiteProjection::ReferenceOf(head.data());
    std::printf("reference:");
    // %.17g prints enough digits for each double to read back unchanged.
    for (double v : reference)
        std::printf(" %.17g", v);
    std::printf("\n");
    return 0;
}

int Decode(const std::string& strPath, const std::string& strOut) {
    CSiteProjection projection;
    // Load hands the decoded picture to the callback, which writes it to strOut through
    // ReplaceFileWith.
    const Status loaded = projection.Load(strPath, [&](std::span<const std::uint8_t> picture) {
        return ReplaceFileWith(strOut, picture);
    });
    if (!loaded)
        return Fail(loaded.error());
    // The picture is written as the collector shows it, filled white; the surveyor hears why.
    if (const std::optional<double> share = projection.PictureReadPercent())
        Warn(ShortPictureWarning(projection.FileName(), *share));
    return 0;
}

} // namespace

int RunProjection(int argc, char** argv) {
    if (argc < 1)
        return UsageError("projection needs a command", kProjectionHelp);
    const std::string command = argv[0];
    if (command == "--help" || command == "-h")
        return Help(kProjectionHelp);
    // Each command with its help and the number of file arguments it takes. make's count is not
    // used, because make parses its own line.
    struct {
        const char* name;
        const char* help;
        std::size_t nFiles;
    } const commands[] = {
        {"info", kInfoHelp, 1}, {"decode", kDecodeHelp, 2}, {"make", kMakeHelp, 2}};
    const auto* pCommand = std::find_if(std::begin(commands), std::end(commands),
                                        [&](const auto& c) { return command == c.name; });
    if (pCommand == std::end(commands))
        return UsageError("unknown projection command '" + command + "'", kProjectionHelp);
    // Help is looked for after the command word, so "projection info --help" shows the info help.
    if (WantsHelp(argc - 1, argv + 1))
        return Help(pCommand->help);
    // make's line is parsed before the drawing module is loaded, so a usage error never loads Qt.
    // Only a valid line reaches DrawingModule, and a module that fails to load is reported through
    // Fail.
    if (command == "make") {
        ProjectionMakeArgs made;
        const std::string problem = ParseProjectionMake(argc - 1, argv + 1, made);
        if (!problem.empty())
            return UsageError(problem, pCommand->help);
        const Result<const DrawCommands*> module = DrawingModule();
        return module ? module.value()->projectionMake(made) : Fail(module.error());
    }
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Any argument of two or more characters starting with '-' is refused, so a lone "-"
        // counts as a file. info and decode take no options.
        if (arg.size() > 1 && arg[0] == '-') {
            return UsageError("unknown option '" + arg + "' for projection " + command,
                              pCommand->help);
        } else {
            args.push_back(arg);
        }
    }
    if (args.size() != pCommand->nFiles)
        return UsageError(command + " needs " + (pCommand->nFiles == 1 ? "one file" : "two files"),
                          pCommand->help);
    if (command == "info")
        return Info(args[0]);
    // Only decode is left here, because make and info have already returned.
    return Decode(args[0], args[1]);
}

} // namespace wabrin::tool
