# The Debian package of the collector and the tool (scripts/package runs cpack over a
# build configured for /usr). Dependencies are named as Debian names its packages: the Qt
# libraries the programs link (libqt6gui6 brings the platform plugins that show the
# window and draw off screen for the tool), and the image-format plugins that read TIFF
# and WebP plans.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wabrin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Wabrin developers <wabrin@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "RF site-survey collector for a Wi-Fi receiver board")
set(CPACK_PACKAGE_DESCRIPTION
    "A surveyor carries a Linux tablet through a building with a Wi-Fi receiver board on a
serial port, opens a site plan, taps where they stand, and the board sweeps the chosen
2.4 and 5 GHz channels; each sweep is stored at that point in a survey data file and
drawn on the plan. Coverage maps, channel advice, comparisons, site projects, PDF
reports, plans imported from PDF, SVG and pictures, and the command-line companion
wabrin-tool.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.34), libstdc++6 (>= 12), libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), \
libqt6widgets6 (>= 6.4), libqt6printsupport6 (>= 6.4), libqt6pdf6 (>= 6.4), \
libqt6svg6 (>= 6.4), qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Only what the programs need at run time: the tests, benchmarks and walk-throughs are not
# installed.
set(CPACK_STRIP_FILES ON)
include(CPack)
