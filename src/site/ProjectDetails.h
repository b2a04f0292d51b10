// Who and what a site project's report is for (client, site address, company, surveyor,
// logo), the coverage requirement, and the notes on the project and on one floor: what File >
// Project Details... edits, taken from and put back into the project.
#pragma once

#include "site/SiteProject.h"

#include <optional>
#include <string>

namespace wabrin {

// What the details dialog shows and gives back.
struct ProjectDetails {
    std::string name;
    std::string client;
    std::string siteAddress;
    std::string company;
    std::string surveyor;
    std::string logo; // as the project writes it: relative to the project's folder
    std::optional<SiteRequirement> requirement;
    std::string notes;
    std::optional<std::string> floorNotes; // none: no floor shown
};

ProjectDetails DetailsOf(const SiteProject& project, int nFloor);
// Puts the details into the project (the floor's notes into floor nFloor).
void ApplyDetails(SiteProject& project, int nFloor, const ProjectDetails& details);

} // namespace wabrin
