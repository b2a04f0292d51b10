/*
 * QtNameFilters turns a filter string of label|pattern pairs ended by "||" into one Qt name filter
 * per label: "*.*" becomes "*", a ";" between patterns becomes a space, and an empty string gives
 * no filters.
 */
#include "platform/QtPrompts.h"

#include <gtest/gtest.h>

namespace wabrin {
namespace {

TEST(QtPrompts, TheCollectorsFilterStringsBecomeQtNameFilters) {
    struct Case {
        const char* filter;
        QStringList expected;
    };
    const Case cases[] = {
        {"Data Files (*.wsd)|*.wsd|All Files (*.*)|*.*||", {"Data Files (*.wsd)", "All Files (*)"}},
        {"Projection Files (*.qpf)|*.qpf|All Files (*.*)|*.*||",
         {"Projection Files (*.qpf)", "All Files (*)"}},
        {"Bitmaps (*.bmp;*.dib)|*.bmp;*.dib||", {"Bitmaps (*.bmp *.dib)"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtNameFilters(c.filter), c.expected) << c.filter;
}

} // namespace
} // namespace wabrin
