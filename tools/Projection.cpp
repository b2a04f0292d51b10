// wabrin-tool projection: show what a projection file holds, decode its picture as the
// collector does, and make a projection file from a surveyor's own floor plan picture.
#include "ToolCommands.h"

#include "bitmap/BitmapFile.h"
#include "bitmap/Picture.h"
#include "plan/Compression.h"
#include "plan/Encoder.h"
#include "plan/SiteProjection.h"
#include "platform/ByteOrder.h"
#include "platform/FileError.h"
#include "platform/PosixFile.h"

#include <QImage>
#include <QImageReader>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace wabrin::tool {

namespace {

using Bytes = std::vector<std::uint8_t>;

void PrintProjectionUsage(std::FILE* out) {
    std::fputs("usage: wabrin-tool projection <command> ...\n"
               "\n"
               "commands:\n"
               "  info FILE.qpf            file name and length, N, L, the picture's size and\n"
               "                           depth, the six reference values\n"
               "  decode FILE.qpf OUT.bmp  load as the collector does (FILE.qpfc and FILE.qpfb\n"
               "                           stay beside it) and write the decoded picture\n"
               "  make PICTURE OUT.qpf [--reference V1,V2,V3,V4,V5,V6]\n"
               "                           make a projection from a PNG, JPEG or BMP picture;\n"
               "                           reference values (default 0) in the order info\n"
               "                           shows them\n",
               out);
}

bool WriteFile(const std::string& strPath, const Bytes& bytes) {
    CPosixFile file;
    if (!file.Open(strPath, CPosixFile::Mode::Create)) {
        std::fprintf(stderr, "wabrin-tool: %s\n",
                     FileErrorText("create", strPath, file.Error()).c_str());
        return false;
    }
    if (!file.Write(bytes.data(), bytes.size()) || !file.Close()) {
        std::fprintf(stderr, "wabrin-tool: %s\n",
                     FileErrorText("write", strPath, file.Error()).c_str());
        return false;
    }
    return true;
}

int Info(const std::string& strPath) {
    CPosixFile file;
    std::uint64_t nLength = 0;
    if (!file.Open(strPath, CPosixFile::Mode::Read) || !file.Length(nLength)) {
        std::fprintf(stderr, "wabrin-tool: %s\n",
                     FileErrorText("open", strPath, file.Error()).c_str());
        return 1;
    }
    // The header, the stream's head and enough coded bits for the picture's headers.
    Bytes head(CSiteProjection::kHeaderBytes + CCompression::kHeadBytes + 64 * 1024);
    const std::int64_t got = file.Read(head.data(), head.size());
    if (got < 0) {
        std::fprintf(stderr, "wabrin-tool: %s\n",
                     FileErrorText("read", strPath, file.Error()).c_str());
        return 1;
    }
    head.resize(static_cast<std::size_t>(got));
    std::printf("file:      %s\n", LastPathComponent(strPath).c_str());
    std::printf("length:    %llu bytes\n", static_cast<unsigned long long>(nLength));
    if (head.size() < CSiteProjection::kHeaderBytes + CCompression::kHeadBytes) {
        std::fprintf(stderr, "wabrin-tool: '%s' ends before the head of its picture block\n",
                     strPath.c_str());
        return 1;
    }
    const std::uint8_t* stream = head.data() + CSiteProjection::kHeaderBytes;
    std::printf("N:         %u bytes%s\n", le::U32(stream),
                le::U32(stream) > nLength - CSiteProjection::kHeaderBytes
                    ? " (beyond the end of the file)"
                    : "");
    std::printf("L:         %u bytes\n", le::U32(stream + 4));

    auto pDecoder = std::make_unique<CCompression>("", "");
    pDecoder->SetFrequencies(stream + 8);
    pDecoder->BuildTree();
    const std::size_t nCoded =
        head.size() - CSiteProjection::kHeaderBytes - CCompression::kHeadBytes;
    Bytes picture(8 * nCoded + CCompression::kOutSlack);
    picture.resize(pDecoder->DecodeFast(stream + CCompression::kHeadBytes, nCoded, picture.data()));
    const Result<PictureInfo> headers = ReadPictureHeaders(picture);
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
    for (double v : reference)
        std::printf(" %.17g", v);
    std::printf("\n");
    return 0;
}

int Decode(const std::string& strPath, const std::string& strOut) {
    // Failures are shown on stderr by the console prompts.
    CSiteProjection projection;
    Bytes picture;
    if (!projection.Load(strPath) || !projection.ReadPictureFile(picture))
        return 1;
    return WriteFile(strOut, picture) ? 0 : 1;
}

bool ParseReference(const char* pText, std::array<double, 6>& values) {
    const char* p = pText;
    for (int i = 0; i < 6; ++i) {
        char* end = nullptr;
        values[i] = std::strtod(p, &end);
        if (end == p || (i < 5 && *end != ',') || (i == 5 && *end != '\0'))
            return false;
        p = end + 1;
    }
    return true;
}

int Make(const std::string& strPicture, const std::string& strOut,
         const std::array<double, 6>& reference) {
    QImageReader reader(QString::fromStdString(strPicture));
    const QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "wabrin-tool: cannot read the picture '%s': %s\n", strPicture.c_str(),
                     reader.errorString().toStdString().c_str());
        return 1;
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width();
    const int h = rgb.height();
    std::vector<std::uint32_t> pixels(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(pixels.data() + std::size_t(y) * w, rgb.constScanLine(y), std::size_t(w) * 4);
    const Bytes bitmap = MakeBitmap24(w, h, pixels.data());
    if (bitmap.empty()) {
        std::fprintf(stderr, "wabrin-tool: the picture '%s' is too large for a bitmap\n",
                     strPicture.c_str());
        return 1;
    }
    Bytes stream;
    std::string strError;
    if (!EncodeStream(bitmap, stream, strError)) {
        std::fprintf(stderr, "wabrin-tool: %s\n", strError.c_str());
        return 1;
    }
    if (!WriteFile(strOut, MakeProjectionFile(reference, stream)))
        return 1;
    std::printf("%s: %d x %d picture, %zu bytes coded into %zu\n",
                LastPathComponent(strOut).c_str(), w, h, bitmap.size(), stream.size());
    return 0;
}

} // namespace

int RunProjection(int argc, char** argv) {
    if (argc < 1 || !std::strcmp(argv[0], "--help") || !std::strcmp(argv[0], "-h")) {
        PrintProjectionUsage(argc < 1 ? stderr : stdout);
        return argc < 1 ? 2 : 0;
    }
    const std::string command = argv[0];
    std::vector<std::string> args;
    std::array<double, 6> reference = {};
    for (int i = 1; i < argc; ++i) {
        if (command == "make" && !std::strcmp(argv[i], "--reference") && i + 1 < argc) {
            if (!ParseReference(argv[++i], reference)) {
                std::fprintf(stderr, "wabrin-tool: --reference takes six numbers separated by "
                                     "commas\n");
                return 2;
            }
        } else {
            args.push_back(argv[i]);
        }
    }
    if (command == "info" && args.size() == 1)
        return Info(args[0]);
    if (command == "decode" && args.size() == 2)
        return Decode(args[0], args[1]);
    if (command == "make" && args.size() == 2)
        return Make(args[0], args[1], reference);
    PrintProjectionUsage(stderr);
    return 2;
}

} // namespace wabrin::tool
