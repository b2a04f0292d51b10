/*
 * Writes a grid's node values to a CSV file and reads them back, refusing a file whose nodes are
 * not exactly the grid's nodes in order. WriteGridCsv builds lines in a text buffer, flushes it to
 * a file replacement whenever it passes 64 KiB, and commits only after the last flush succeeded.
 * ReadGridCsv reads the whole file under a size cap derived from the node count, then walks its
 * lines and expects each to begin with the coordinates of the next node in row-major order.
 * FormatValue writes empty text for a missing value, and the reader turns empty text back into
 * NaN.
 */
#include "coverage/GridCsv.h"

#include "platform/PosixFile.h"
#include "platform/ReplaceFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace wabrin {
namespace {

// NaN is the only value for which v != v holds, so a node without a value gets empty text;
// otherwise four decimals with trailing zeros and a bare point stripped, e.g. -67.5000 becomes
// "-67.5" and 3.0000 becomes "3", while a value that rounds to -0.0000 strips to "-0" and is
// written "0".
std::string FormatValue(double v) {
    if (v != v)
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", v);
    std::string s = text;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

} // namespace

Status WriteGridCsv(const std::string& path, const std::vector<double>& values,
                    const GridSize& size) {
    // Written beside the name and renamed over it: a link there is replaced, never
    // written through, and a failed write leaves the old file whole.
    CFileReplacement out(path);
    // Begin must succeed before any Write; its failure is returned unchanged and nothing is
    // written.
    if (Status begun = out.Begin(); !begun)
        return begun;
    std::string text = "x,y,value\n";
    // The buffer is emptied even when the write fails; every caller returns that failure at once.
    const auto flush = [&] {
        const Status written =
            out.Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        text.clear();
        return written;
    };
    for (int j = 0; j < size.rows; ++j)
        for (int i = 0; i < size.columns; ++i) {
            text += std::to_string(i * size.cell) + ',' + std::to_string(j * size.cell) + ',' +
                    FormatValue(values[static_cast<std::size_t>(j) * size.columns + i]) + '\n';
            // Flushing past 64 KiB bounds the buffer's size for a large grid; the flush after the
            // loop writes whatever remains.
            if (text.size() > (1 << 16))
                if (Status written = flush(); !written)
                    return written;
        }
    if (Status written = flush(); !written)
        return written;
    // Reached only when every flush succeeded, so a partly written file is never committed.
    return out.Commit();
}

// The cap is 48 bytes per node plus 64 for the header, e.g. 100 x 80 nodes allows 384064 bytes, so
// a far larger file is refused before any parsing.
Result<std::vector<double>> ReadGridCsv(const std::string& path, const GridSize& size) {
    // A node's line is "x,y,value": two coordinates and a value, well within 48 bytes.
    const Result<std::string> read = ReadSmallFile(
        path, std::size_t(size.columns) * std::size_t(size.rows) * 48 + 64, "a grid of this map");
    if (!read)
        return read.error();
    const std::string& text = read.value();
    const Failure notThisGrid = Refusal("read", path,
                                        "not a grid of this map (" + std::to_string(size.columns) +
                                            " x " + std::to_string(size.rows) + " nodes every " +
                                            std::to_string(size.cell) + " plan pixels)");
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(size.columns) * size.rows);
    // The header must be exactly the first line; a file without a newline is refused, and so is a
    // header ending in a carriage return.
    std::size_t pos = text.find('\n');
    if (pos == std::string::npos || text.compare(0, pos, "x,y,value") != 0)
        return Refusal("read", path, "the first line is not x,y,value");
    ++pos;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // The expected node follows from how many values were read: with 4 columns and cell 10,
        // the sixth line (5 values read) must begin "10,10,". The max with 1 keeps a grid of zero
        // columns from dividing by zero.
        const std::size_t i = values.size() % static_cast<std::size_t>(std::max(size.columns, 1));
        const std::size_t j = values.size() / static_cast<std::size_t>(std::max(size.columns, 1));
        const std::string node =
            std::to_string(i * size.cell) + "," + std::to_string(j * size.cell) + ",";
        // A line beyond the reserved capacity is refused here, before push_back could grow the
        // vector; any surplus short of that is caught by the final count check.
        if (values.size() == values.capacity() || line.compare(0, node.size(), node) != 0)
            return notThisGrid;
        const std::string value = line.substr(node.size());
        if (value.empty()) {
            values.push_back(std::nan(""));
            continue;
        }
        // from_chars: the same on every locale.
        double v = 0;
        // The whole value must parse and be finite, so trailing text, "inf", "nan" and values out
        // of double range are all refused.
        const auto [pEnd, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        if (ec != std::errc() || pEnd != value.data() + value.size() || !std::isfinite(v))
            return Refusal("read", path, "'" + line + "' has no number for its value");
        values.push_back(v);
    }
    // A file with fewer lines than nodes is refused as well.
    if (values.size() != static_cast<std::size_t>(size.columns) * size.rows)
        return notThisGrid;
    return values;
}

} // namespace wabrin
