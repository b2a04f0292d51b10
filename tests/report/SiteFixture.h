// A site project made on disk for the report's tests, its benchmark and the README's
// picture: floors of plain plans with a grid of walls, and surveys of points around two
// access points, with point dates that differ per survey. Everything is a function of the
// arguments, so the same call writes the same bytes.
#pragma once

#include "bitmap/BitmapFile.h"
#include "plan/Encoder.h"
#include "site/SiteProject.h"
#include "survey/SurveyFixtures.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace wabrin::test {

struct SiteShape {
    int floors = 1;
    int width = 400;
    int height = 300;
    int points = 40;
    int recordsPerChannel = 4;
    bool bBeforeAfter = true; // two labelled surveys per floor, else one
    std::optional<double> metresPerPixel = 0.05;
    int wallPixels = 3;    // how thick the plans' walls are drawn (the map reads 5 and more)
    double wallLossDb = 0; // what each wall between an access point and a point takes
    std::vector<std::uint32_t> frequencies = {48240, 48740, 49240}; // channels 1, 6 and 11
};

inline void WritePlan(const std::string& path, int width, int height, int wall = 3) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0xfff4f4f4u);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x % 100 < wall || y % 100 < wall || x >= width - wall || y >= height - wall)
                pixels[static_cast<std::size_t>(y) * width + x] = 0xff404040u; // walls
    const std::vector<std::uint8_t> stream =
        EncodeStream(MakeBitmap24(width, height, pixels.data())).value();
    WriteBytes(path, MakeProjectionFile({}, stream));
}

// A survey of n points on the shape's channels; month gives the points' date (day 4).
// With bStronger the access points are 6 dB louder (an "after" survey).
inline void WriteSurvey(const std::string& path, const SiteShape& shape, int seed, int month,
                        bool bStronger) {
    Bytes b = FileStart();
    std::uint32_t state = 12345u + static_cast<std::uint32_t>(seed) * 7919u;
    auto next = [&state](int n) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
    };
    const double apX[2] = {shape.width * 0.25, shape.width * 0.75};
    const double apY[2] = {shape.height * 0.3, shape.height * 0.7};
    for (int i = 0; i < shape.points; ++i) {
        const int x = next(shape.width), y = next(shape.height);
        const std::size_t start = b.size();
        b.resize(start + 31, 0);
        b.insert(b.end(),
                 {static_cast<std::uint8_t>(month), 4, static_cast<std::uint8_t>(2026 - 1980),
                  static_cast<std::uint8_t>(9 + i / 3600 % 10),
                  static_cast<std::uint8_t>(i / 60 % 60), static_cast<std::uint8_t>(i % 60)});
        Put(b, static_cast<std::uint64_t>(x), 2);
        Put(b, static_cast<std::uint64_t>(y), 2);
        Put(b, static_cast<std::uint64_t>(shape.recordsPerChannel), 2);
        Put(b, shape.frequencies.size(), 1);
        Put(b, 0, 1);
        for (int c = 0; c < static_cast<int>(shape.frequencies.size()); ++c) {
            const double d = std::hypot(x - apX[c % 2], y - apY[c % 2]) + 10.0;
            // The walls drawn every 100 pixels each way between them.
            const int walls = std::abs(x / 100 - static_cast<int>(apX[c % 2]) / 100) +
                              std::abs(y / 100 - static_cast<int>(apY[c % 2]) / 100);
            const double dbm = -30.0 - 25.0 * std::log10(d / 10.0) + (bStronger ? 6.0 : 0.0) -
                               shape.wallLossDb * walls;
            for (int r = 0; r < shape.recordsPerChannel; ++r)
                AddScan(b, shape.frequencies[static_cast<std::size_t>(c)],
                        static_cast<std::int16_t>(std::lround((dbm - next(6)) * 16.0)));
        }
    }
    WriteBytes(path, b);
}

inline SiteSurvey Survey(const std::string& path, const std::string& label) {
    SiteSurvey survey;
    survey.path = path;
    survey.label = label;
    return survey;
}

// Writes the project "site.wabrin" with its plans and surveys into dir; its path.
inline std::string WriteSite(const std::filesystem::path& dir, const SiteShape& shape) {
    SiteProject project;
    project.name = "Head office";
    for (int f = 0; f < shape.floors; ++f) {
        SiteFloor floor;
        floor.name = f == 0 ? "Ground floor" : "Floor " + std::to_string(f);
        const std::string stem = "floor" + std::to_string(f);
        floor.projection = stem + ".qpf";
        floor.metresPerPixel = shape.metresPerPixel;
        WritePlan((dir / floor.projection).string(), shape.width, shape.height, shape.wallPixels);
        if (shape.bBeforeAfter) {
            WriteSurvey((dir / (stem + "-before.wsd")).string(), shape, 2 * f, 3, false);
            WriteSurvey((dir / (stem + "-after.wsd")).string(), shape, 2 * f + 1, 4, true);
            floor.surveys = {Survey(stem + "-before.wsd", "before"),
                             Survey(stem + "-after.wsd", "after")};
        } else {
            WriteSurvey((dir / (stem + ".wsd")).string(), shape, 2 * f, 3, false);
            floor.surveys = {Survey(stem + ".wsd", "")};
        }
        project.floors.push_back(floor);
    }
    const std::string path = (dir / "site.wabrin").string();
    (void)WriteSiteProject(path, project);
    return path;
}

} // namespace wabrin::test
