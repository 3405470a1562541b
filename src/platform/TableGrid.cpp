// A plain table seen as a grid.
#include "platform/TableGrid.h"

namespace platform {

namespace {
// Holds rows of texts beside two per-column lists, widths and alignments, whose common length is
// the column count. SetCols resizes both lists and every row together, so an index checked against
// Rows and Cols fits them all. Columns must be set before AddItem, which fits each new row to the
// current count.
constexpr int kGeneralAlignment = 9;
}

void TableGrid::SetCols(int xValue) {
    const int cols = qMax(0, xValue);
    widths_.resize(cols, 0);
    alignments_.resize(cols, kGeneralAlignment);
    for (QStringList& row : rows_)
        row.resize(cols);
}

void TableGrid::SetColWidth(int xCol, int xTwips) {
    if (xCol >= 0 && xCol < Cols())
        widths_[xCol] = xTwips;
}

void TableGrid::SetColAlignment(int xCol, int xAlignment) {
    if (xCol >= 0 && xCol < Cols())
        alignments_[xCol] = xAlignment;
}

void TableGrid::AddItem(const QString& xItem) {
    QStringList row = xItem.split(QLatin1Char('\t'));
    // With three columns, "a", tab, "b" becomes "a", "b" and an empty text; with no columns yet,
    // every piece is dropped.
    row.resize(Cols());
    rows_.append(std::move(row));
}

void TableGrid::SetTextMatrix(int xRow, int xCol, const QString& xText) {
    if (xRow >= 0 && xRow < Rows() && xCol >= 0 && xCol < Cols())
        rows_[xRow][xCol] = xText;
}

int TableGrid::ColWidth(int xCol) const {
    return xCol >= 0 && xCol < Cols() ? widths_[xCol] : 0;
}

int TableGrid::ColAlignment(int xCol) const {
    return xCol >= 0 && xCol < Cols() ? alignments_[xCol] : kGeneralAlignment;
}

QString TableGrid::TextMatrix(int xRow, int xCol) const {
    return xRow >= 0 && xRow < Rows() && xCol >= 0 && xCol < Cols() ? rows_[xRow][xCol] : QString();
}

} // namespace platform
