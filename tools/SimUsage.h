// The usage of wabrin-tool sim, shared by the executable (help) and the drawing module
// (which runs the commands).
#pragma once

namespace wabrin::tool {

// The text for 'sim --help' and for errors where the command is missing or unknown. RunSim prints
// it. truth is the only command it lists, and the only one RunSim accepts; anything else is
// refused with this same text.
constexpr const char* kSimHelp = "usage: wabrin-tool sim <command> [options]\n"
                                 "\n"
                                 "commands:\n"
                                 "  truth  the expected map of a simulated site on a plan's grid\n"
                                 "\n"
                                 "'wabrin-tool sim <command> --help' describes a command.\n";

// The text for 'sim truth --help' and for every usage error from RunSimTruth. Its metric list
// matches the metrics named in Parse's error message. --radius is left out because Parse refuses
// that option even though it is a map option.
constexpr const char* kSimTruthHelp =
    "usage: wabrin-tool sim truth SITE.json --projection PLAN.qpf\n"
    "         [--metric peak|mean|median|p90|occupancy] [--channel N | --band 2.4|5]\n"
    "         [--cell PX|Mm] [--metres-per-pixel S] [--threshold DBM]\n"
    "         [--swept 1,6,11,...] [--records N]\n"
    "         [--scale MIN,MAX|auto] [--colours continuous|bands] [--opacity A]\n"
    "         [--method M] -o OUT.csv|OUT.png\n"
    "\n"
    "The expectation of the metric as the simulated board would measure it at every node\n"
    "of the map's grid (the nodes every cell plan pixels over the plan, as wabrin-tool map\n"
    "--projection makes them), the randomness of the readings averaged out. --swept: the\n"
    "channels the walk sweeps (default every channel of the board's table), which the\n"
    "pooled metrics pool; --records: readings per channel and sweep (default 200), the\n"
    "sample of which the peak is the largest. Other defaults as wabrin-tool map; --method\n"
    "is taken and changes nothing: the truth is computed at every node, not interpolated.\n"
    "OUT.csv  x,y,value per node as wabrin-tool map writes it (map --truth reads it)\n"
    "OUT.png  the plan with the map and its legend\n";

} // namespace wabrin::tool
