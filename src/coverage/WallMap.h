// The walls drawn on a plan, as the model method sees them: the plan picture's dark
// pixels. Between a fitted source and a node the dark lines the straight path crosses are
// counted, each costing the loss per wall the walk's readings imply: the multi-wall model
// with what the surveyor has (the drawing, not the walls' materials). A doorway drawn as a
// gap in a line lets the path through.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace wabrin {

// A pixel at most this bright (0..255, the mean of red, green and blue) is drawn ink.
inline constexpr int kWallDarkness = 96;

// Kept a bit per plan pixel and a byte per 8 x 8 pixels (6.75 MB for a plan of 8000 x 6000,
// where a byte each took 48): the walls of the plan shown live as long as the plan does.
class CWallMap {
public:
    CWallMap() = default;
    // dark: width x height, row-major, non-zero where the plan is dark. Widened by a pixel
    // each way, so that a path stepping a pixel at a time cannot slip diagonally through a
    // thin line.
    CWallMap(int width, int height, const std::vector<std::uint8_t>& dark);

    bool Empty() const { return m_nWidth == 0 || m_nHeight == 0; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    bool Dark(int x, int y) const {
        return x >= 0 && y >= 0 && x < m_nWidth && y < m_nHeight &&
               (m_bits[static_cast<std::size_t>(y) * m_nWords + (x >> 6)] >> (x & 63) & 1u) != 0;
    }
    // How many separate dark runs the straight path from (x0, y0) to (x1, y1) enters, plan
    // pixels; a run it starts in does not count (a source drawn on a wall is in the room
    // the wall bounds), one it ends in does.
    int Crossings(double x0, double y0, double x1, double y1) const;
    // The bytes it holds.
    std::size_t Bytes() const { return m_bits.size() * sizeof(std::uint64_t) + m_clearance.size(); }

private:
    friend class CWallRows;
    CWallMap(int width, int height);
    // Finds each tile's clearance.
    void FindClearTiles();
    // Crossings by the running sum of the steps, every step looked at.
    int SteppedCrossings(double x0, double y0, double x1, double y1) const;

    // Tiles of 4 x 4 pixels. A tile's clearance is how many tiles away (the most of across
    // and down) the nearest tile with a dark pixel lies, at most 255: every pixel within
    // 4 (clearance - 1) pixels of a pixel of it is clear, so a path's next steps there
    // need no look. Tiles of 4 let a path pass over more of the steps near walls than
    // tiles of 8 (the model on a plan of rooms: 0.8 of the time) for 2.25 MB more on a plan
    // of 8000 x 6000.
    static constexpr int kTileShift = 2;

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nWords = 0; // per row
    std::vector<std::uint64_t> m_bits;
    int m_nTilesAcross = 0;
    std::vector<std::uint8_t> m_clearance; // per tile
};

// Fills out with the luminance (0 black .. 255) of the picture's rows [y, y + n), row-major,
// width a row.
using LuminanceRows = std::function<void(int y, int n, std::uint8_t* out)>;

// The walls of a plan picture: its dark pixels (kWallDarkness) that belong to a line at
// least `thinnest` pixels thick. Walls are drawn thick; the thin lines of a plan
// (furniture, door swings, dimension lines, lettering) are not walls, and an opening (an
// erosion and a dilation by a square of that size) leaves only the thick ones. The picture
// is read a band of rows at a time and filtered row by row as it streams past, so making
// the walls holds a few rows beside the map itself, whatever the plan's size.
CWallMap WallsOfPicture(int width, int height, const LuminanceRows& rows, int thinnest);
// luminance: width x height, row-major, 0 (black) to 255.
CWallMap WallsOfPicture(int width, int height, const std::vector<std::uint8_t>& luminance,
                        int thinnest);
// What map --projection takes as the thinnest wall: 5 plan pixels, 10 cm at the sample
// plan's 2 cm a pixel, where its walls are 9 pixels thick and its furniture and lettering
// 1 to 3.
inline constexpr int kThinnestWallPixels = 5;

} // namespace wabrin
