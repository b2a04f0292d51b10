// wabrin-sample-site DIR [FLOORS WIDTH HEIGHT POINTS] [--details]: writes the made-up site
// project of the report's tests into DIR (for the README's pictures and for trying the
// report); with --details the project also names a client, a site, a surveyor, a coverage
// requirement, notes and the board its after surveys were taken with.
#include "report/SiteFixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const bool bDetails = argc > 1 && std::strcmp(argv[argc - 1], "--details") == 0;
    const int nArgs = bDetails ? argc - 1 : argc;
    if (nArgs != 2 && nArgs != 6) {
        std::fprintf(stderr,
                     "usage: wabrin-sample-site DIR [FLOORS WIDTH HEIGHT POINTS] [--details]\n");
        return 2;
    }
    wabrin::test::SiteShape shape;
    if (nArgs == 6) {
        shape.floors = std::atoi(argv[2]);
        shape.width = std::atoi(argv[3]);
        shape.height = std::atoi(argv[4]);
        shape.points = std::atoi(argv[5]);
    }
    std::filesystem::create_directories(argv[1]);
    const std::string path = wabrin::test::WriteSite(argv[1], shape);
    if (bDetails) {
        wabrin::Result<wabrin::SiteProject> read = wabrin::ReadSiteProject(path);
        if (!read)
            return 1;
        wabrin::SiteProject& project = read.value();
        project.client = "Acme Logistics Ltd";
        project.siteAddress = "Unit 4, Riverside Park\nLeeds LS10 1AB";
        project.company = "North Survey Co";
        project.surveyor = "J. Doe";
        project.requirement = wabrin::SiteRequirement{-60, 95};
        project.notes = "Surveyed with the building empty; doors to the plant rooms closed.";
        for (wabrin::SiteFloor& floor : project.floors)
            for (wabrin::SiteSurvey& survey : floor.surveys)
                if (survey.label == "after")
                    survey.equipment = {{"2.41", "WB104729"}};
        if (!project.floors.empty() && !project.floors[0].surveys.empty()) {
            project.floors[0].notes = "The kitchen was closed for works.";
            wabrin::SetPointNote(project.floors[0].surveys.back(), 3,
                                 "Door to the server room shut");
        }
        if (!wabrin::WriteSiteProject(path, project))
            return 1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}
