// Any bytes as a survey data file: loading must not crash, and a file that loads must
// take a new point and a deletion so that it reloads point by point as stored, with
// every byte it had kept.
#include "platform/Prompts.h"
#include "survey/SiteData.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

std::string FuzzPath() {
    // tmpfs where there is one: every input is written, and stores flush.
    static const std::string path = [] {
        const std::filesystem::path dir = std::filesystem::exists("/dev/shm")
                                              ? "/dev/shm"
                                              : std::filesystem::temp_directory_path();
        return (dir / ("wabrin-survey-fuzz-" + std::to_string(getpid()) + ".wsd")).string();
    }();
    return path;
}

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace wabrin;
    const std::string path = FuzzPath();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    CScriptedPrompts prompts;
    CPromptsScope scope(prompts);
    CSiteData site(path, true, [] { return std::int64_t{1772600767}; });
    if (site.m_bOpenFailed) {
        Check(site.GetPointCount() == 0 && site.m_nFileLength == 0);
        return 0;
    }
    for (int i = 0; i < site.GetPointCount(); ++i)
        Check(site.GetPointAt(i).offset >= 33);

    const int before = site.GetPointCount();
    CompletedSweep sweep;
    sweep.channelCount = 1;
    sweep.recordsPerChannel = 2;
    sweep.frequencyList[0] = 48240;
    sweep.records.resize(2);
    SetTotalPower(sweep.records[1].data(), 16); // 1 dBm
    site.m_nPointX = 77;
    site.m_nPointY = 88;
    if (!site.StoreSweep(sweep))
        return 0;
    const _scandata stored = site.GetPointAt(site.GetPointCount() - 1);
    Check(site.m_nFileLength ==
          stored.offset + std::uint64_t{site.m_nPointRecordSize} + 2 * site.m_nScanRecordSize);

    _scandata found;
    const bool bFound = site.FindNearestPoint(77, 88, found) == 0;
    Check(bFound);
    Check(site.DeletePoint().ok());

    // Nothing that was in the file is removed or rewritten, but the deleted byte; a
    // cut-short last point completed by the store may add a (deleted) point before the
    // new one, and memory holds exactly what the file holds.
    std::FILE* in = std::fopen(path.c_str(), "rb");
    Check(in != nullptr);
    std::vector<std::uint8_t> after(size);
    Check(std::fread(after.data(), 1, size, in) == size);
    std::fclose(in);
    for (std::size_t i = 0; i < size; ++i)
        Check(after[i] == data[i] || i == std::size_t{found.offset} + kPointDeletedOffset);
    CSiteData reloaded(path, true);
    Check(!reloaded.m_bOpenFailed);
    Check(reloaded.GetPointCount() == site.GetPointCount());
    Check(reloaded.GetPointCount() == before + 1 || reloaded.GetPointCount() == before + 2);
    for (int i = 0; i + 1 < reloaded.GetPointCount(); ++i) {
        const _scandata a = reloaded.GetPointAt(i);
        const _scandata b = site.GetPointAt(i);
        Check(a.x == b.x && a.y == b.y && a.offset == b.offset && a.deleted == b.deleted &&
              a.maxPower == b.maxPower);
    }
    const _scandata last = reloaded.GetPointAt(reloaded.GetPointCount() - 1);
    Check(last.offset == stored.offset && last.x == 77 && last.y == 88 && last.maxPower == 16);
    const _scandata deleted = reloaded.GetPointAt(site.m_nFoundIndex);
    Check(deleted.deleted == 1);
    std::filesystem::remove(path);
    return 0;
}
