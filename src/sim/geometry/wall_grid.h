// A uniform grid over a room's walls, so that a particle's step is tested only
// against the walls it can reach, and the even-odd inside test only against the
// walls level with the point.
//
// Each wall is listed in every cell that its box, grown by a margin, overlaps,
// and in every row of cells that its height, grown likewise, overlaps. The
// margin is wide enough that a step whose box, grown by its own margin, touches
// none of a wall's cells cannot pass the float crossing test against that wall,
// however the test rounds:
// - The test accepts a crossing only where the sine between wall and step is
//   above 1e-5. There the rounding of the cross products moves the computed
//   crossing point by at most 0.0182 |r| + 0.0122 |wall| along the wall and
//   0.0182 |r| + 0.0122 |step| along the step, r being the step's start minus
//   the wall's; with |r| <= 1.05 (|wall| + |step|) for any accepted crossing, the
//   wall then lies within 0.0504 (|wall| + |step|) of the step.
// - Each side grows its box by 1/16 of its |x| + |y| (at least its length),
//   plus 2^-20 of its coordinates and 2^-10 px for the rounding of the query's
//   own float arithmetic.
// The lists keep the walls' order, and a step that reaches too many cells (or
// has no finite box) is tested against every wall, so that results are those of
// the test over the whole list.
//
// The grid is built on the host from the walls: wall k joins its two corners,
// and its vector is their float difference, as the kernels take it.
// Cells are a power of two pixels wide (32, or more for a room too large for
// 512 cells across), so the float cell arithmetic divides exactly.
#pragma once

#include "geometry/geometry.h"
#include "talvineCL.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Talvine {

// The cells a step's box reaches, as inclusive column and row ranges; empty
// when first > last. everyWall: the grid cannot narrow this step down.
struct CellSpan {
    std::int32_t firstColumn;
    std::int32_t lastColumn;
    std::int32_t firstRow;
    std::int32_t lastRow;
    bool everyWall;

    bool empty() const { return !everyWall && (firstColumn > lastColumn || firstRow > lastRow); }
};

// The grid as the kernels read it: plain values and device pointers.
struct WallGridView {
    Point2f origin; // the corner of cell (0, 0) with the least x and y
    float cellSize;
    float inverseCellSize;
    std::int32_t columns;
    std::int32_t rows;
    float originSlack;               // the part of the query's rounding slack that the origin and extent bring
    std::uint32_t wallCount;         // no cells (columns == 0): every step meets every wall
    const std::uint32_t* cellStarts; // columns * rows + 1 offsets into cellWalls, row by row
    const std::uint32_t* cellWalls;  // each cell's walls, in list order
    const std::uint32_t* rowStarts;  // rows + 1 offsets into rowWalls
    const std::uint32_t* rowWalls;   // each row's walls, by decreasing right end
    const float* rowWallRights;      // the right end (largest x) of each rowWalls entry

    // A step's cells beyond this many are tested as every wall.
    static constexpr std::int32_t mostCellsPerStep = 16;
};

// A grid of no cells over wallCount walls: every step meets every wall.
inline WallGridView everyWallOf(std::uint32_t wallCount)
{
    return {{0.0f, 0.0f}, 0.0f, 0.0f, 0, 0, 0.0f, wallCount, nullptr, nullptr, nullptr, nullptr, nullptr};
}

namespace WallGridSlack {

inline float magnitude(float x) { return x < 0.0f ? -x : x; }

// The margin of a wall's or step's box: 1/16 of |x| + |y| of its vector, plus
// the rounding slack of its coordinates.
inline float marginOf(Point2f start, Point2f vector)
{
    const float size = magnitude(vector.x) + magnitude(vector.y);
    const float coordinates = magnitude(start.x) + magnitude(start.y) + size;
    return 0.0625f * size + 9.5367432e-7f * coordinates + 9.765625e-4f; // 2^-20, 2^-10
}

// The cell of a coordinate, clamped to [0, cells); -1 below the grid, cells
// above it. x is already in cells from the origin; NaN gives cells. Clamped
// before the conversion, without branches, so that a loop over lanes runs on
// vector instructions.
inline std::int32_t cellOf(float x, std::int32_t cells)
{
    const float bound = static_cast<float>(cells);
    const float clamped = x < 0.0f ? -1.0f : x < bound ? x : bound;
    return static_cast<std::int32_t>(clamped);
}

} // namespace WallGridSlack

// The cells that the step from position reaches in a grid that has cells,
// everyWall set where the grid cannot narrow the step down; computed without
// branches, so that a loop over lanes runs on vector instructions.
inline CellSpan spanOfStep(const WallGridView& grid, Point2f position, Point2f step)
{
    using WallGridSlack::cellOf;
    using WallGridSlack::magnitude;
    const float reach = WallGridSlack::marginOf(position, step) + grid.originSlack;
    const Point2f end{position.x + step.x, position.y + step.y};
    // Each end grown before the choice of the lower and the higher, which
    // rounding, being monotonic, leaves the same as growing the chosen one,
    // so that no arithmetic hangs on a comparison.
    const auto lower = [](float a, float b) { return a < b ? a : b; };
    const auto higher = [](float a, float b) { return a < b ? b : a; };
    const float low[2] = {lower(position.x - reach, end.x - reach), lower(position.y - reach, end.y - reach)};
    const float high[2] = {higher(position.x + reach, end.x + reach), higher(position.y + reach, end.y + reach)};
    const float origin[2] = {grid.origin.x, grid.origin.y};
    const std::int32_t cells[2] = {grid.columns, grid.rows};
    std::int32_t first[2];
    std::int32_t last[2];
    for (int axis = 0; axis < 2; ++axis) {
        const std::int32_t from = cellOf((low[axis] - origin[axis]) * grid.inverseCellSize, cells[axis]);
        const std::int32_t to = cellOf((high[axis] - origin[axis]) * grid.inverseCellSize, cells[axis]);
        first[axis] = from < 0 ? 0 : from;
        last[axis] = to >= cells[axis] ? cells[axis] - 1 : to;
    }
    // A NaN or infinite box says nothing about where the step goes.
    const bool unbounded = !(magnitude(high[0] - low[0]) + magnitude(high[1] - low[1]) < 3.0e38f);
    // At most some 520 cells across and up: the product fits.
    const std::int32_t reached = (last[0] - first[0] + 1) * (last[1] - first[1] + 1);
    const bool tooMany = (first[0] <= last[0]) & (first[1] <= last[1]) & (reached > WallGridView::mostCellsPerStep);
    return {first[0], last[0], first[1], last[1], static_cast<bool>(unbounded | tooMany)};
}

// The cells that the step from position reaches.
inline CellSpan cellsReached(const WallGridView& grid, Point2f position, Point2f step)
{
    if (grid.columns == 0)
        return {0, -1, 0, -1, true};
    const CellSpan span = spanOfStep(grid, position, step);
    return span.everyWall ? CellSpan{0, -1, 0, -1, true} : span;
}

// Calls visit(k) for each wall k listed in the span's cells, cell by cell, in
// list order within a cell; a wall in several cells is visited once for each.
// For a span of every wall, each wall once, in list order.
template <typename Visit>
void forEachWallIn(const WallGridView& grid, const CellSpan& span, const Visit& visit)
{
    if (span.everyWall) {
        for (std::uint32_t k = 0; k < grid.wallCount; ++k)
            visit(k);
        return;
    }
    for (std::int32_t row = span.firstRow; row <= span.lastRow; ++row) {
        const std::size_t rowCell = static_cast<std::size_t>(row) * static_cast<std::size_t>(grid.columns);
        for (std::int32_t column = span.firstColumn; column <= span.lastColumn; ++column) {
            const std::size_t cell = rowCell + static_cast<std::size_t>(column);
            for (std::uint32_t entry = grid.cellStarts[cell]; entry < grid.cellStarts[cell + 1]; ++entry)
                visit(grid.cellWalls[entry]);
        }
    }
}

// Whether the cells from firstCell up to endCell, not included, list no wall:
// the cells of a row lie together in the lists, so one comparison of their
// offsets tells. Within the grid's 520 or so cells across and up, the cell
// numbers fit.
inline bool noWallIn(const WallGridView& grid, std::int32_t firstCell, std::int32_t endCell)
{
    return grid.cellStarts[firstCell] == grid.cellStarts[endCell];
}

// Whether the span lists any wall at all.
inline bool anyWallIn(const WallGridView& grid, const CellSpan& span)
{
    if (span.everyWall)
        return grid.wallCount > 0;
    for (std::int32_t row = span.firstRow; row <= span.lastRow; ++row) {
        const std::int32_t rowCell = row * grid.columns;
        if (span.firstColumn <= span.lastColumn &&
            !noWallIn(grid, rowCell + span.firstColumn, rowCell + span.lastColumn + 1))
            return true;
    }
    return false;
}

// Whether a step in a grid that has cells reaches only cells that list no
// wall (no anyWallIn of its cellsReached), so that it meets no wall, is told
// in two parts: where to look in cellStarts (noWallLookOf), and the look
// (listsNoWall). A step looks at the offsets of the ends of the cells of its
// first row and of its last; one whose cells are none or span more than two
// rows, or that the grid cannot narrow down, is not looked at and counts as
// reaching a wall. Without branches, so that a loop over lanes runs on vector
// instructions; int32 flags for the same reason.
struct NoWallLook {
    std::int32_t inTwoRows; // the step is looked at
    std::int32_t firstRowStart;
    std::int32_t firstRowEnd;
    std::int32_t lastRowStart;
    std::int32_t lastRowEnd;
};

inline NoWallLook noWallLookOf(const WallGridView& grid, Point2f position, Point2f step)
{
    const CellSpan span = spanOfStep(grid, position, step);
    const bool inTwoRows = !span.everyWall & (span.firstColumn <= span.lastColumn) & (span.firstRow <= span.lastRow) &
                           (span.lastRow - span.firstRow <= 1);
    // Other steps look at the first cell of the grid, which every grid with cells has.
    const std::int32_t firstColumn = inTwoRows ? span.firstColumn : 0;
    const std::int32_t lastColumn = inTwoRows ? span.lastColumn : 0;
    const std::int32_t firstRowCell = (inTwoRows ? span.firstRow : 0) * grid.columns;
    const std::int32_t lastRowCell = (inTwoRows ? span.lastRow : 0) * grid.columns;
    return {static_cast<std::int32_t>(inTwoRows), firstRowCell + firstColumn, firstRowCell + lastColumn + 1,
            lastRowCell + firstColumn, lastRowCell + lastColumn + 1};
}

inline bool listsNoWall(const WallGridView& grid, const NoWallLook& look)
{
    // Bitwise, so that eight lanes of it take no branch.
    return (look.inTwoRows & static_cast<std::int32_t>(noWallIn(grid, look.firstRowStart, look.firstRowEnd)) &
            static_cast<std::int32_t>(noWallIn(grid, look.lastRowStart, look.lastRowEnd))) != 0;
}

// Calls visit(k) once for each wall k whose height, grown by the margin,
// spans p's row and whose right end is not left of p: every wall that a ray
// from p towards +x can cross. None for a p above or below every wall; every
// wall, in list order, when the grid has no cells.
template <typename Visit>
void forEachWallRightOf(const WallGridView& grid, Point2f p, const Visit& visit)
{
    if (grid.columns == 0) {
        for (std::uint32_t k = 0; k < grid.wallCount; ++k)
            visit(k);
        return;
    }
    const std::int32_t row = WallGridSlack::cellOf((p.y - grid.origin.y) * grid.inverseCellSize, grid.rows);
    if (row < 0 || row >= grid.rows)
        return;
    const std::size_t r = static_cast<std::size_t>(row);
    for (std::uint32_t entry = grid.rowStarts[r]; entry < grid.rowStarts[r + 1]; ++entry) {
        // A wall whose right end is left of p cannot meet the ray; those after it neither.
        if (grid.rowWallRights[entry] < p.x)
            return;
        visit(grid.rowWalls[entry]);
    }
}

// The grid of a corner list, on the host: its arrays and the view of them.
class WallGrid {
public:
    // The grid over the walls of these corners; an empty grid for fewer than two.
    explicit WallGrid(const PointList& corners);
    // The grid over these walls, wall k from walls[k].from to walls[k].to, of
    // which the first `boundaryWalls` bound the room: only those are listed in
    // the rows, for the inside test.
    WallGrid(const std::vector<Geometry::Edge>& walls, std::size_t boundaryWalls);

    // The view of the host arrays; upload them and replace the pointers for a device.
    WallGridView view() const;

    std::int32_t columns() const { return columnCount; }
    std::int32_t rows() const { return rowCount; }
    float cellSize() const { return size; }
    const std::vector<std::uint32_t>& cellStarts() const { return cellStartList; }
    const std::vector<std::uint32_t>& cellWalls() const { return cellWallList; }
    const std::vector<std::uint32_t>& rowStarts() const { return rowStartList; }
    const std::vector<std::uint32_t>& rowWalls() const { return rowWallList; }
    const std::vector<float>& rowWallRights() const { return rowWallRightList; }

private:
    Point2f origin{0.0f, 0.0f};
    float size = 32.0f;
    std::int32_t columnCount = 0;
    std::int32_t rowCount = 0;
    float originSlack = 0.0f;
    std::uint32_t wallCount = 0;
    std::vector<std::uint32_t> cellStartList;
    std::vector<std::uint32_t> cellWallList;
    std::vector<std::uint32_t> rowStartList;
    std::vector<std::uint32_t> rowWallList;
    std::vector<float> rowWallRightList;
};

} // namespace Talvine
