// The collector's command numbers: toolbar buttons, menu items and accelerators.
#pragma once

namespace wabrin {

enum CommandId : int {
    ID_OPEN_PROJECTION = 32771,
    ID_OPEN_DATA_FILE = 32773,
    ID_SCAN_LIST = 32774,
    ID_ZOOM_IN = 32775,
    ID_ZOOM_OUT = 32776,
    ID_SNAPSHOT = 32777,
    ID_INFO_MODE = 32779,
    ID_VIEW_COVERAGE_MAP = 32790, // our addition: the coverage layer and its panel
    // Added views of the survey (View menu).
    ID_POINT_DETAILS = 32800,
    ID_LIVE_SPECTRUM = 32801,
    ID_CHANNELS = 32802,
    ID_COMPARE_WITH = 32803,
    ID_SET_SCALE = 32804,     // View > Set Scale
    ID_EXPORT_REPORT = 32810, // File > Export Report...
    // The site project (File menu).
    ID_NEW_SITE_PROJECT = 32811,
    ID_OPEN_SITE_PROJECT = 32812,
    ID_ADD_FLOOR = 32813,
    ID_ADD_SURVEY = 32814,
    ID_IMPORT_PLAN = 32815, // File > Import Plan...
    ID_RENAME_FLOOR = 32820,
    ID_PROJECT_DETAILS = 32821, // File > Project Details...
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_HELP_FINDER = 57667,
    ID_CONTEXT_HELP = 57669,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    // Our own commands, beyond the collector's resources.
    ID_VIEW_LARGE_ICONS = 33001,
    ID_FIT_WHOLE_PLAN = 33010,   // View > Fit Whole Plan
    ID_ZOOM_OUT_FURTHER = 33011, // View > Zoom Out Below 100 %
    ID_KEEP_PROPORTIONS = 33012, // View > Keep Proportions
};

} // namespace wabrin
