// wabrin-sample-site DIR [FLOORS WIDTH HEIGHT POINTS]: writes the made-up site project of
// the report's tests into DIR (for the README's picture and for trying the report).
#include "report/SiteFixture.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: wabrin-sample-site DIR [FLOORS WIDTH HEIGHT POINTS]\n");
        return 2;
    }
    wabrin::test::SiteShape shape;
    if (argc == 6) {
        shape.floors = std::atoi(argv[2]);
        shape.width = std::atoi(argv[3]);
        shape.height = std::atoi(argv[4]);
        shape.points = std::atoi(argv[5]);
    }
    std::filesystem::create_directories(argv[1]);
    std::printf("%s\n", wabrin::test::WriteSite(argv[1], shape).c_str());
    return 0;
}
