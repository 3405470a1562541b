// The read-only view of a grid that the report printer reads: the grid control implements it,
// and so does a plain table for grids that are never on screen.
#pragma once

#include <QString>

namespace platform {

class IGridSource {
public:
    virtual ~IGridSource() = default;
    // Rows including the heading row (row 0), and columns.
    virtual int Rows() const = 0;
    virtual int Cols() const = 0;
    // Width of a column in twips, and its grid alignment code (GridAlignment, 0 to 9).
    virtual int ColWidth(int xCol) const = 0;
    virtual int ColAlignment(int xCol) const = 0;
    // The text of a cell; an address outside the grid reads as the empty text.
    virtual QString TextMatrix(int xRow, int xCol) const = 0;
};

} // namespace platform
