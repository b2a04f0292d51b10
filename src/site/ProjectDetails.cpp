/*
 * Copies a project's report details out of a SiteProject and back. DetailsOf takes the project
 * fields and, when nFloor names an existing floor, that floor's notes; ApplyDetails writes them
 * back. An index out of range, such as -1, leaves floorNotes empty, and on the way back an empty
 * floorNotes or a bad index leaves every floor untouched.
 */
#include "site/ProjectDetails.h"

namespace wabrin {

ProjectDetails DetailsOf(const SiteProject& project, int nFloor) {
    ProjectDetails details{project.name,        project.client,   project.siteAddress,
                           project.company,     project.surveyor, project.logo,
                           project.requirement, project.notes,    std::nullopt};
    if (nFloor >= 0 && nFloor < static_cast<int>(project.floors.size()))
        details.floorNotes = project.floors[static_cast<std::size_t>(nFloor)].notes;
    return details;
}

void ApplyDetails(SiteProject& project, int nFloor, const ProjectDetails& details) {
    // An empty name is ignored, so the old name stays; every other field is overwritten, even with
    // empty strings or an empty requirement.
    if (!details.name.empty())
        project.name = details.name; // a project keeps a name
    project.client = details.client;
    project.siteAddress = details.siteAddress;
    project.company = details.company;
    project.surveyor = details.surveyor;
    project.logo = details.logo;
    project.requirement = details.requirement;
    project.notes = details.notes;
    if (details.floorNotes && nFloor >= 0 && nFloor < static_cast<int>(project.floors.size()))
        project.floors[static_cast<std::size_t>(nFloor)].notes = *details.floorNotes;
}

} // namespace wabrin
