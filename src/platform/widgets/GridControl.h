// The grid control: a QTableView over a table of texts, addressed the way the windows
// address their grids (rows and columns counted from 0, fixed header rows, per-row data).
#pragma once

#include "platform/GridSource.h"
#include "platform/widgets/CellText.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTableView>
#include <QtGlobal>

#include <functional>

namespace platform {

class GridModel;

// Grid alignment codes (ColAlignment).
enum GridAlignment {
    flexAlignLeftTop = 0,
    flexAlignLeftCenter = 1,
    flexAlignLeftBottom = 2,
    flexAlignCenterTop = 3,
    flexAlignCenterCenter = 4,
    flexAlignCenterBottom = 5,
    flexAlignRightTop = 6,
    flexAlignRightCenter = 7,
    flexAlignRightBottom = 8,
    flexAlignGeneral = 9
};

// Sort kinds (Sort).
enum GridSort {
    flexSortGenericAscending = 1, // numbers before texts, numbers by value, texts ignoring case
    flexSortNumericAscending = 3, // by number, else by date and time, else as 0
    flexSortStringAscending = 7   // by character code, case-sensitive
};

// Row r of the grid is row r of the table, header rows included: rows 0 .. FixedRows()-1 are
// the fixed rows, shown as the column headings; the rest are the cells of the table view.
// Every row carries a 32-bit RowData. Widths are in twips. Setting values from code never
// emits SelChange; only the user's moves do. The report printer reads it as a grid source.
class GridControl : public QTableView, public IGridSource {
    Q_OBJECT
public:
    explicit GridControl(QWidget* xParent = nullptr);
    ~GridControl() override;

    // Counts. Rows(0) empties the grid; growing adds empty rows with RowData 0.
    int Rows() const override;
    void SetRows(int xValue);
    int Cols() const override;
    void SetCols(int xValue);
    // At most Rows(); only the first fixed row (row 0) is shown, as the column headings.
    int FixedRows() const;
    void SetFixedRows(int xValue);

    // Current cell. Row() is -1 only when the grid has no rows; Col() -1 when it has no columns.
    // Setting Row or Col also sets RowSel or ColSel to it; values are clamped to the grid.
    int Row() const;
    void SetRow(int xValue);
    int Col() const;
    void SetCol(int xValue);
    // The other end of the selection (the current cell is one end).
    int RowSel() const;
    void SetRowSel(int xValue);
    int ColSel() const;
    void SetColSel(int xValue);

    // Scrolling: the first non-fixed row and the first column shown.
    int TopRow() const;
    void SetTopRow(int xValue);
    int LeftCol() const;
    void SetLeftCol(int xValue);
    // Scrolls as little as brings the current cell into sight.
    void ScrollToCurrent();

    // Column width in twips, and alignment (GridAlignment code) of the column's non-fixed cells.
    int ColWidth(int xCol) const override;
    void SetColWidth(int xCol, int xTwips);
    int ColAlignment(int xCol) const override;
    void SetColAlignment(int xCol, int xAlignment);

    // Cell texts and per-row data; out-of-range addresses read as empty / 0 and write nothing.
    QString TextMatrix(int xRow, int xCol) const override;
    void SetTextMatrix(int xRow, int xCol, const QString& xText);
    // The cell's characters without a copy, valid until a cell is written or the grid's rows
    // change; empty when out of range.
    CellText CellView(int xRow, int xCol) const;
    qint32 RowData(int xRow) const;
    void SetRowData(int xRow, qint32 xValue);

    // Appends a row: the text split at tabs, one piece per column (extra pieces are dropped).
    void AddItem(QStringView xItem);
    // Room for xCount rows in all, before adding many.
    void ReserveRows(int xCount);

    // Sorts every row below the header row (row 0 and any other fixed row stay put) by the
    // cells of the current column, in ascending order; equal keys keep their order. Rows move
    // whole, with their RowData. The kinds are GridSort codes; other codes do nothing.
    void Sort(int xKind);
    // Puts the rows below the header row in the order xOrder gives for the texts of column
    // xCol: element i of its result is the index among those texts of the row that comes i-th.
    // Rows move whole, with their RowData.
    void SortBy(int xCol, const std::function<QList<int>(const QList<QStringView>&)>& xOrder);

    // Lets the user select several cells: whole rows by their headers (Shift and Ctrl extend and
    // add), a rectangle by dragging or Shift+arrows, every cell by Ctrl+A. The current cell
    // stays where the user last clicked or moved.
    void SetMultiSelect(bool xOn);
    // The grid rows and the columns that hold a selected cell, ascending; the current cell
    // alone when nothing else is selected.
    QList<int> SelectedRows() const;
    QList<int> SelectedCols() const;
    bool IsSelected(int xRow, int xCol) const;
    // True when each selected row is selected whole, every column of it.
    bool WholeRowsSelected() const;
    // Selects the rows xFirst .. xLast whole (grid rows), the current cell unchanged.
    void SelectRows(int xFirst, int xLast);

    // A click on a column heading emits HeadingClick; the heading shows an arrow for a sort.
    void SetHeadingsClickable(bool xOn);
    // Shows the sort arrow on column xCol (descending or ascending); -1 shows none.
    void SetSortArrow(int xCol, bool xDescending);
    // The column that shows the sort arrow, -1 for none.
    int SortArrowCol() const;

signals:
    // The user moved the current cell (mouse or keyboard).
    void SelChange();
    // The user double-clicked a cell that is not a header.
    void DblClick();
    // The user clicked the heading of column xCol (not its edge, which resizes it).
    void HeadingClick(int xCol);

protected:
    void currentChanged(const QModelIndex& xCurrent, const QModelIndex& xPrevious) override;
    void mouseDoubleClickEvent(QMouseEvent* xEvent) override;
    bool eventFilter(QObject* xWatched, QEvent* xEvent) override;

private:
    // The texts of column xCol from row xFirst down, as views; cells not kept in UTF-16 are made
    // strings in xOwned, which must outlive the views.
    QList<QStringView> ColumnTexts(int xCol, int xFirst, QStringList& xOwned) const;
    void ShowCurrent();
    void UpdateHeaders();
    void ApplyColumnWidths();
    int ClampRow(int xRow) const;

    GridModel* model_;
    QList<int> widthsTwips_;
    bool applyingWidths_ = false; // set while the stored widths are put on the header
    bool rowsUnlaidOut_ = true;   // rows came or went since the view last laid out its scroll range
    int row_ = -1;
    int col_ = -1;
    int rowSel_ = -1;
    int colSel_ = -1;
    bool syncing_ = false;
    int headingPressed_ = -1; // the heading a left button went down on, away from its edges
    QPoint headingPressAt_;
};

} // namespace platform
