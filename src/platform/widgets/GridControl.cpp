// The grid control: current cell, selection, scrolling and widths kept in grid terms over
// a QTableView with fixed-height rows and columns sized only by ColWidth.
#include "platform/widgets/GridControl.h"

#include "platform/widgets/FocusRing.h"
#include "platform/widgets/FrameEdges.h"
#include "platform/widgets/GridCellPainter.h"
#include "platform/widgets/GridModel.h"

#include "platform/widgets/GridSort.h"
#include "platform/widgets/Twips.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <limits>

namespace platform {

namespace {
// Turns a table view into a grid addressed by row numbers that count the heading row, with a
// current cell that code and user can both move. Texts, alignments and row data live in the model,
// while the current cell, the selection's other end and the column widths live here. A move from
// code changes these numbers, and ShowCurrent then puts them on the view with syncing_ set; a
// user's move comes the other way, through currentChanged, which updates the numbers and emits
// SelChange. Appended rows reach the view late, so the model is flushed before rows are scrolled
// to or selected.
constexpr int kDefaultColWidth = 960; // twips
}

GridControl::GridControl(QWidget* xParent) : QTableView(xParent), model_(new GridModel(this)) {
    setModel(model_);
    setItemDelegate(new GridCellPainter(this));
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectItems);
    setSelectionMode(SingleSelection);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerItem);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setAlternatingRowColors(true);
    setTabKeyNavigation(false);
    ShowFocusOnView(this);
    KeepFrameEdges(this);

    QHeaderView* rowsHeader = verticalHeader();
    rowsHeader->setSectionResizeMode(QHeaderView::Fixed);
    rowsHeader->setDefaultSectionSize(fontMetrics().height() + 6);
    rowsHeader->setMinimumSectionSize(fontMetrics().height() + 2);
    rowsHeader->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rowsHeader->setSectionsClickable(false);

    QHeaderView* colsHeader = horizontalHeader();
    colsHeader->setSectionResizeMode(QHeaderView::Interactive);
    colsHeader->setStretchLastSection(false);
    colsHeader->setDefaultSectionSize(twips::ToPixelsX(kDefaultColWidth));
    // A clickable header would select the whole column on a press, so Qt's own clicks stay off
    // here and eventFilter works out heading clicks instead.
    colsHeader->setSectionsClickable(false);
    colsHeader->setHighlightSections(false);

    // A width the user drags is the column's width from then on, kept when the rows are refilled.
    connect(colsHeader, &QHeaderView::sectionResized, this, [this](int xCol, int, int xNewSize) {
        // Widths put on the header by the grid itself are skipped: they come from widthsTwips_
        // already, and reading them back from whole pixels would replace the exact twips with
        // rounded ones.
        if (!applyingWidths_ && xCol >= 0 && xCol < widthsTwips_.size())
            widthsTwips_[xCol] = qRound(twips::FromPixelsX(xNewSize));
    });
    // The view lays out new rows only later: a scroll to the current cell before then must ask.
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { rowsUnlaidOut_ = true; });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { rowsUnlaidOut_ = true; });
    // Rebuilt comes after the reset, which has dropped the selection and may have rebuilt the
    // header's sections, so the heading, the widths and the current cell are put back here.
    connect(model_, &GridModel::Rebuilt, this, [this] {
        UpdateHeaders();
        ApplyColumnWidths();
        ShowCurrent();
    });
    UpdateHeaders();
}

GridControl::~GridControl() = default;

int GridControl::Rows() const {
    return model_->Rows();
}
int GridControl::Cols() const {
    return model_->Cols();
}
int GridControl::FixedRows() const {
    return model_->FixedRows();
}

int GridControl::ClampRow(int xRow) const {
    return model_->Rows() == 0 ? -1 : qBound(0, xRow, model_->Rows() - 1);
}

void GridControl::SetRows(int xValue) {
    model_->SetRows(xValue); // the Rebuilt handler shows the current cell
    // A grid that had no current row gets the first one below the fixed rows, or the last row if
    // there is none below. A current row that is gone becomes the last: 7 turns into 4 when the
    // rows shrink to 5.
    row_ = row_ < 0 ? ClampRow(model_->FixedRows()) : ClampRow(row_);
    rowSel_ = rowSel_ < 0 ? row_ : ClampRow(rowSel_);
    ShowCurrent();
}

void GridControl::SetCols(int xValue) {
    // The widths must fit the new columns before the model changes, as its Rebuilt signal comes
    // during SetCols and runs ApplyColumnWidths.
    widthsTwips_.resize(qMax(0, xValue), kDefaultColWidth);
    model_->SetCols(xValue);
    const int last = model_->Cols() - 1;
    col_ = last < 0 ? -1 : qBound(0, col_ < 0 ? 0 : col_, last);
    colSel_ = last < 0 ? -1 : qBound(0, colSel_ < 0 ? col_ : colSel_, last);
    ShowCurrent();
}

void GridControl::SetFixedRows(int xValue) {
    model_->SetFixedRows(xValue);
    // A current row inside the fixed rows moves to the first row below them, if there is one.
    const int fixed = model_->FixedRows();
    if (row_ < fixed && fixed < model_->Rows())
        row_ = rowSel_ = fixed;
    ShowCurrent();
}

int GridControl::Row() const {
    return row_;
}

void GridControl::SetRow(int xValue) {
    row_ = rowSel_ = ClampRow(xValue);
    ShowCurrent();
}

int GridControl::Col() const {
    return col_;
}

void GridControl::SetCol(int xValue) {
    if (model_->Cols() == 0)
        return;
    col_ = colSel_ = qBound(0, xValue, model_->Cols() - 1);
    ShowCurrent();
}

int GridControl::RowSel() const {
    return rowSel_;
}
// Keeps the number alone: the cells highlighted in the view do not follow it, and the next move of
// the current row sets it back to that row.
void GridControl::SetRowSel(int xValue) {
    rowSel_ = ClampRow(xValue);
}
int GridControl::ColSel() const {
    return colSel_;
}

void GridControl::SetColSel(int xValue) {
    if (model_->Cols() > 0)
        colSel_ = qBound(0, xValue, model_->Cols() - 1);
}

// Scrolling goes by whole rows, so the bar's value is the view row at the top. Adding the shown
// heading row makes it a grid row: value 4 under a heading is row 5.
int GridControl::TopRow() const {
    model_->Flush();
    return verticalScrollBar()->value() + model_->ShownFixed();
}

void GridControl::SetTopRow(int xValue) {
    model_->Flush();
    if (rowsUnlaidOut_) { // the scroll range must know every row, also before the first paint
        rowsUnlaidOut_ = false;
        updateGeometries();
    }
    verticalScrollBar()->setValue(model_->ViewRow(xValue));
}

int GridControl::LeftCol() const {
    return horizontalScrollBar()->value();
}

void GridControl::SetLeftCol(int xValue) {
    updateGeometries();
    horizontalScrollBar()->setValue(xValue);
}

void GridControl::ScrollToCurrent() {
    model_->Flush();
    if (rowsUnlaidOut_) { // the scroll range must know every row, also before the first paint
        rowsUnlaidOut_ = false;
        updateGeometries();
    }
    const QModelIndex current = currentIndex();
    if (current.isValid())
        scrollTo(current);
}

int GridControl::ColWidth(int xCol) const {
    return xCol >= 0 && xCol < widthsTwips_.size() ? widthsTwips_[xCol] : 0;
}

void GridControl::SetColWidth(int xCol, int xTwips) {
    if (xCol < 0 || xCol >= widthsTwips_.size())
        return;
    // A negative width counts as 0. The twips asked for are kept as they are, so ColWidth returns
    // them unrounded whatever the pixels come to.
    widthsTwips_[xCol] = qMax(0, xTwips);
    const QScopedValueRollback<bool> applying(applyingWidths_, true);
    horizontalHeader()->resizeSection(xCol, twips::ToPixelsX(widthsTwips_[xCol]));
}

int GridControl::ColAlignment(int xCol) const {
    return model_->Alignment(xCol);
}
void GridControl::SetColAlignment(int xCol, int xAlignment) {
    model_->SetAlignment(xCol, xAlignment);
}

QString GridControl::TextMatrix(int xRow, int xCol) const {
    return model_->Text(xRow, xCol);
}
void GridControl::SetTextMatrix(int xRow, int xCol, const QString& xText) {
    model_->SetText(xRow, xCol, xText);
}
CellText GridControl::CellView(int xRow, int xCol) const {
    // The model's CellView indexes its arrays unchecked, so the range is tested here.
    if (xRow < 0 || xRow >= model_->Rows() || xCol < 0 || xCol >= model_->Cols())
        return {};
    return model_->CellView(xRow, xCol);
}
qint32 GridControl::RowData(int xRow) const {
    return model_->RowData(xRow);
}
void GridControl::SetRowData(int xRow, qint32 xValue) {
    model_->SetRowData(xRow, xValue);
}

void GridControl::ReserveRows(int xCount) {
    model_->ReserveRows(xCount);
}

void GridControl::AddItem(QStringView xItem) {
    model_->AppendRow(xItem);
    // Just the first row of an empty grid shows the current cell. ShowCurrent flushes the model,
    // so calling it for later rows too would publish them one by one instead of in a batch.
    if (row_ < 0) {
        row_ = rowSel_ = ClampRow(model_->FixedRows());
        ShowCurrent();
    }
}

QList<QStringView> GridControl::ColumnTexts(int xCol, int xFirst, QStringList& xOwned) const {
    // Rows kept in UTF-16 are read in place; the others' cells are made strings, held by xOwned.
    QList<QStringView> texts;
    texts.reserve(model_->Rows() - xFirst);
    for (int r = xFirst; r < model_->Rows(); ++r)
        texts.append(model_->CellView(r, xCol).visit([&](auto xView) {
            if constexpr (std::is_same_v<decltype(xView), QStringView>) {
                return xView;
            } else {
                // When xOwned grows it moves its strings, but their characters stay where they are
                // on the heap, so views taken earlier remain good.
                xOwned.append(xView.toString());
                return QStringView(xOwned.constLast());
            }
        }));
    return texts;
}

void GridControl::Sort(int xKind) {
    // Row 0 stays put even with no fixed rows; with 2 fixed rows the sort starts at row 2.
    const int first = qMax(1, model_->FixedRows());
    if (col_ < 0 || first >= model_->Rows())
        return;
    QStringList owned;
    const QList<QStringView> texts = ColumnTexts(col_, first, owned);
    QList<int> order = gridsort::Order(texts, xKind);
    // The order counts from the first sorted text, while Reorder wants grid rows: with first 1, an
    // order of 2, 0, 1 becomes 3, 1, 2. The current cell keeps its position, so another row may
    // come to lie under it.
    for (int& index : order)
        index += first;
    model_->Reorder(first, order);
}

void GridControl::SortBy(int xCol, const std::function<QList<int>(const QList<QStringView>&)>& xOrder) {
    const int first = qMax(1, model_->FixedRows());
    if (xCol < 0 || xCol >= model_->Cols() || first >= model_->Rows())
        return;
    QStringList owned;
    const QList<QStringView> texts = ColumnTexts(xCol, first, owned);
    QList<int> order = xOrder(texts);
    // Reorder writes as many rows as the order has, so a list of another length is refused. The
    // values are not tested: xOrder must give each index once, or a row would be doubled and
    // another lost.
    if (order.size() != texts.size())
        return;
    for (int& index : order)
        index += first;
    model_->Reorder(first, order);
}

void GridControl::SetMultiSelect(bool xOn) {
    setSelectionMode(xOn ? ExtendedSelection : SingleSelection);
    // A click on a row's header selects the row; Shift and Ctrl extend and add as in the cells.
    verticalHeader()->setSectionsClickable(xOn);
}

namespace {

// The sorted, distinct numbers the ranges span, each offset by xShift.
QList<int> Spanned(const QList<QPair<int, int>>& xRanges, int xShift) {
    // Sorting the ranges by their start lets one pass merge them. Here next is the first number
    // not yet written, so overlaps are passed over: (4,6), (1,3) and (2,5) give 1, 2, 3, then 4,
    // 5, then 6. A range inside an earlier one adds nothing.
    std::vector<QPair<int, int>> ranges(xRanges.begin(), xRanges.end());
    std::sort(ranges.begin(), ranges.end());
    QList<int> out;
    int next = std::numeric_limits<int>::min();
    for (const auto& [from, to] : ranges)
        for (int i = qMax(from, next); i <= to; ++i) {
            out.append(i + xShift);
            next = i + 1;
        }
    return out;
}

} // namespace

QList<int> GridControl::SelectedRows() const {
    QList<QPair<int, int>> ranges;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        ranges.append({range.top(), range.bottom()});
    // With nothing selected the current row stands in, unless it is -1 or the heading, which is no
    // cell of the view.
    if (ranges.isEmpty())
        return row_ >= model_->ShownFixed() ? QList<int>{row_} : QList<int>{};
    return Spanned(ranges, model_->ShownFixed());
}

QList<int> GridControl::SelectedCols() const {
    QList<QPair<int, int>> ranges;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        ranges.append({range.left(), range.right()});
    if (ranges.isEmpty())
        return col_ >= 0 ? QList<int>{col_} : QList<int>{};
    return Spanned(ranges, 0);
}

bool GridControl::IsSelected(int xRow, int xCol) const {
    const QItemSelection selection = selectionModel()->selection();
    if (selection.isEmpty())
        return xRow == row_ && xCol == col_;
    const QModelIndex index = model_->index(model_->ViewRow(xRow), xCol);
    return index.isValid() && selectionModel()->isSelected(index);
}

bool GridControl::WholeRowsSelected() const {
    const QItemSelection selection = selectionModel()->selection();
    if (selection.isEmpty() || model_->Cols() == 0)
        return false;
    // The ranges of the rows a range covers must together span every column.
    QList<QPair<int, int>> rows;
    for (const QItemSelectionRange& range : selection)
        rows.append({range.top(), range.bottom()});
    // A row may be covered piecewise: with 3 columns, one range over columns 0 to 1 and another
    // over column 2 together span 3 numbers, so the row is whole.
    for (const int row : Spanned(rows, 0)) {
        QList<QPair<int, int>> cols;
        for (const QItemSelectionRange& range : selection)
            if (range.top() <= row && row <= range.bottom())
                cols.append({range.left(), range.right()});
        if (Spanned(cols, 0).size() != model_->Cols())
            return false;
    }
    return true;
}

void GridControl::SelectRows(int xFirst, int xLast) {
    model_->Flush();
    const int top = model_->ViewRow(qMax(xFirst, model_->ShownFixed()));
    const int bottom = model_->ViewRow(qMin(xLast, model_->Rows() - 1));
    if (top < 0 || bottom < top || model_->Cols() == 0)
        return;
    // This leaves the current index alone, so row_ and col_ stay and SelChange is not emitted.
    selectionModel()->select(QItemSelection(model_->index(top, 0), model_->index(bottom, model_->Cols() - 1)),
                             QItemSelectionModel::ClearAndSelect);
}

void GridControl::SetHeadingsClickable(bool xOn) {
    // The viewport receives the mouse events, not the header itself. Installing the filter twice
    // still gives one click, as Qt keeps one entry per filter object.
    if (xOn)
        horizontalHeader()->viewport()->installEventFilter(this);
    else
        horizontalHeader()->viewport()->removeEventFilter(this);
    horizontalHeader()->setSortIndicatorShown(xOn);
    SetSortArrow(-1, false);
}

void GridControl::SetSortArrow(int xCol, bool xDescending) {
    horizontalHeader()->setSortIndicator(xCol, xDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

int GridControl::SortArrowCol() const {
    return horizontalHeader()->isSortIndicatorShown() ? horizontalHeader()->sortIndicatorSection() : -1;
}

bool GridControl::eventFilter(QObject* xWatched, QEvent* xEvent) {
    // The headings' own presses go on to the header, which resizes a column from its edge; a
    // press and release on one heading, away from its edges and without a drag, is a click.
    QHeaderView* header = horizontalHeader();
    if (xWatched != header->viewport())
        return QTableView::eventFilter(xWatched, xEvent);
    const bool press = xEvent->type() == QEvent::MouseButtonPress;
    if (!press && xEvent->type() != QEvent::MouseButtonRelease)
        return QTableView::eventFilter(xWatched, xEvent);
    const auto* mouse = static_cast<QMouseEvent*>(xEvent);
    if (press && mouse->button() == Qt::LeftButton) {
        const int x = mouse->position().toPoint().x();
        const int col = header->logicalIndexAt(x);
        const int grip = header->style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, header);
        const int left = col < 0 ? 0 : header->sectionViewportPosition(col);
        // With a grip of 4, a heading from 100 to 179 takes clicks at 104 to 175; the rest is left
        // to resizing.
        const bool onEdge = col >= 0 && (x < left + grip || x >= left + header->sectionSize(col) - grip);
        headingPressed_ = onEdge ? -1 : col;
        headingPressAt_ = mouse->position().toPoint();
    } else if (!press && mouse->button() == Qt::LeftButton) {
        const int col = headingPressed_;
        // Forgotten at the release whatever comes of it, so that a release without a matching
        // press finds -1 and does nothing.
        headingPressed_ = -1;
        const QPoint at = mouse->position().toPoint();
        if (col >= 0 && header->logicalIndexAt(at.x()) == col &&
            (at - headingPressAt_).manhattanLength() < QApplication::startDragDistance())
            emit HeadingClick(col);
    }
    return QTableView::eventFilter(xWatched, xEvent);
}

void GridControl::ShowCurrent() {
    // Selection and current index follow row_/col_ without scrolling: moving the current
    // cell from code does not move the grid, as TopRow and LeftCol do that.
    model_->Flush();
    // Qt calls currentChanged for this move as well; the flag makes it leave row_ and col_ alone
    // and emit nothing.
    syncing_ = true;
    const bool scrolls = hasAutoScroll();
    // With auto scroll on, the view would scroll to its new current cell by itself. The old
    // setting is restored below.
    setAutoScroll(false);
    const int viewRow = model_->ViewRow(row_);
    // The heading row and a missing row or column have no index in the view; the selection and the
    // current index are cleared then, while row_ and col_ keep their values.
    const QModelIndex current = viewRow >= 0 && col_ >= 0 ? model_->index(viewRow, col_) : QModelIndex();
    if (current.isValid())
        selectionModel()->setCurrentIndex(current, selectionMode() == NoSelection
                                                       ? QItemSelectionModel::NoUpdate
                                                       : QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clear();
    setAutoScroll(scrolls);
    syncing_ = false;
}

void GridControl::UpdateHeaders() {
    horizontalHeader()->setVisible(model_->ShownFixed() > 0);
}

void GridControl::ApplyColumnWidths() {
    const QScopedValueRollback<bool> applying(applyingWidths_, true);
    for (int c = 0; c < model_->Cols() && c < widthsTwips_.size(); ++c)
        horizontalHeader()->resizeSection(c, twips::ToPixelsX(widthsTwips_[c]));
}

void GridControl::currentChanged(const QModelIndex& xCurrent, const QModelIndex& xPrevious) {
    // The base call runs for moves from code too; what follows the test below is for the user's
    // moves.
    QTableView::currentChanged(xCurrent, xPrevious);
    if (syncing_ || !xCurrent.isValid())
        return;
    row_ = rowSel_ = xCurrent.row() + model_->ShownFixed();
    col_ = colSel_ = xCurrent.column();
    emit SelChange();
}

void GridControl::mouseDoubleClickEvent(QMouseEvent* xEvent) {
    QTableView::mouseDoubleClickEvent(xEvent);
    // Below the last row or right of the last column there is no cell, and a double click there
    // emits nothing.
    if (xEvent->button() == Qt::LeftButton && indexAt(xEvent->position().toPoint()).isValid())
        emit DblClick();
}

} // namespace platform
