// Helpers of the plan tests: streams built by hand, a synthetic floor plan, and a
// temporary folder that is removed afterwards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace wabrin::test {

// A stream with the given L, frequencies (missing ones zero) and coded bytes.
std::vector<std::uint8_t> MakeStream(std::uint32_t nLength, const std::vector<std::uint32_t>& freq,
                                     const std::vector<std::uint8_t>& coded);

// Pixels of a small office floor: white, black walls, grey text-like marks, a few tints.
std::vector<std::uint32_t> FloorPlanPixels(int nWidth, int nHeight, unsigned nSeed);

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

class CTempDir {
public:
    CTempDir();
    ~CTempDir();
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace wabrin::test
