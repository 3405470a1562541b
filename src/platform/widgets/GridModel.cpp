// The grid's table: one text per row with its cells' end offsets, appended rows published to
// the view in batches.
#include "platform/widgets/GridModel.h"

#include "platform/widgets/GridControl.h"

#include <QMetaObject>

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
// Holds a grid's texts, one stored text per row, and shows them to a view as a table. A row's
// characters lie in a block, one byte per character where the text allows it, and ends_ records
// for each column where its cell stops in that text. Appending adds to the arrays at once but to
// viewRows_ later, when Flush publishes the waiting rows; setting the number of rows or columns
// goes through Rebuild, a model reset followed by Rebuilt. Rewriting a cell stores the whole row
// again, and CompactTexts copies the rows still in use when too much is left behind.
#define QM_GRID_SSE2 1
#endif

namespace platform {

namespace {

// Writes where the first xMax tabs of the text stand; returns how many there are (at most
// xMax). Eight UTF-16 units are compared at a time where the processor can.
int TabPositions(const char16_t* xText, quint32 xSize, quint32* xOut, int xMax) {
    int c = 0;
    quint32 i = 0;
#ifdef QM_GRID_SSE2
    const __m128i tab = _mm_set1_epi16(short(u'\t'));
    for (; i + 8 <= xSize && c < xMax; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(xText + i));
        // Two mask bits per matching unit, one for each of its bytes.
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(units, tab)));
        while (mask != 0 && c < xMax) {
            // A tab at unit 3 sets mask bits 6 and 7: the count of trailing zeros is 6, and half
            // of it is the unit. Clearing the lowest set bit twice then removes that tab from the
            // mask.
            xOut[c++] = i + unsigned(std::countr_zero(mask)) / 2;
            mask &= mask - 1;
            mask &= mask - 1;
        }
    }
#endif
    for (; i < xSize && c < xMax; ++i)
        if (xText[i] == u'\t')
            xOut[c++] = i;
    return c;
}

Qt::Alignment QtAlignment(int xCode) {
    switch (xCode) {
    case flexAlignLeftTop:
        return Qt::AlignLeft | Qt::AlignTop;
    case flexAlignLeftBottom:
        return Qt::AlignLeft | Qt::AlignBottom;
    case flexAlignCenterTop:
        return Qt::AlignHCenter | Qt::AlignTop;
    case flexAlignCenterCenter:
        return Qt::AlignCenter;
    case flexAlignCenterBottom:
        return Qt::AlignHCenter | Qt::AlignBottom;
    case flexAlignRightTop:
        return Qt::AlignRight | Qt::AlignTop;
    case flexAlignRightCenter:
        return Qt::AlignRight | Qt::AlignVCenter;
    case flexAlignRightBottom:
        return Qt::AlignRight | Qt::AlignBottom;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter; // left/centre and general
    }
}

// A text of more than a quarter of this, 65536 bytes, gets a block of its own in Place, so the
// room lost at the end of a small block stays below a quarter.
constexpr std::size_t kBlockSize = std::size_t(1) << 18; // bytes

// Copies xText, whose units all lie below 256, one byte each.
void Narrow(QStringView xText, char* xOut) {
    const char16_t* in = reinterpret_cast<const char16_t*>(xText.utf16());
    const std::size_t n = std::size_t(xText.size());
    std::size_t i = 0;
#ifdef QM_GRID_SSE2
    for (; i + 16 <= n; i += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(xOut + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < n; ++i)
        xOut[i] = char(in[i]);
}

} // namespace

GridModel::GridModel(QObject* xParent) : QAbstractTableModel(xParent) {}

char* GridModel::Place(std::size_t xBytes, bool xWide) {
    storedSize_ += xBytes;
    if (xBytes > kBlockSize / 4) {
        // A long text has a block of its own, put before the one being filled.
        auto own = std::make_unique_for_overwrite<char[]>(xBytes);
        char* at = own.get();
        blocks_.insert(blocks_.empty() ? blocks_.end() : blocks_.end() - 1, std::move(own));
        return at;
    }
    // Wide text is read as 16-bit units and has to start at an even offset: with 7 bytes used it
    // starts at 8, a narrow one at 7.
    std::size_t from = blockUsed_ + (xWide ? (blockUsed_ & 1) : 0);
    if (blocks_.empty() || blockSize_ - std::min(from, blockSize_) < xBytes) {
        NewBlock();
        from = 0;
    }
    blockUsed_ = from + xBytes;
    return blockStart_ + from;
}

GridModel::RowText GridModel::Store(QStringView xText) {
    RowText line;
    line.size = quint32(xText.size());
    // One unit above 255 makes the whole row wide, two bytes per unit; otherwise a unit takes one
    // byte.
    line.wide = !QtPrivate::isLatin1(xText);
    liveSize_ += line.Bytes();
    if (line.size == 0)
        return {};
    char* at = Place(line.Bytes(), line.wide);
    if (line.wide)
        std::memcpy(at, xText.utf16(), line.Bytes());
    else
        Narrow(xText, at);
    line.at = at;
    return line;
}

void GridModel::NewBlock() {
    // A large table's texts go in blocks of huge pages, which the kernel gives in one fault each
    // instead of one for every 4 KB page; a small table's stay in small blocks.
    std::size_t size = kBlockSize;
    std::size_t slack = 0;
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr std::size_t kHuge = std::size_t(2) << 20; // bytes
    if (storedSize_ >= 2 * kBlockSize) {
        size = kHuge;
        slack = size; // room to start the block on a huge page's boundary (address space only)
    }
#endif
    // The bytes are left unset: zeroing them would touch each page of the block at once.
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size + slack));
    blockStart_ = blocks_.back().get();
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    if (slack > 0) {
        // Rounds up to the next multiple of 2 MB: an address of 0x700010 gives 0x800000. The move
        // is less than 2 MB, so the 4 MB allocated still hold a full block after it.
        const quintptr aligned = (quintptr(blockStart_) + kHuge - 1) & ~quintptr(kHuge - 1);
        blockStart_ = reinterpret_cast<char*>(aligned);
        ::madvise(blockStart_, kHuge, MADV_HUGEPAGE);
    }
#endif
    blockSize_ = size;
    blockUsed_ = 0;
}

void GridModel::CompactTexts() {
    std::vector<std::unique_ptr<char[]>> old;
    // The old blocks live on in this local until the end, as the rows are copied out of them.
    // Views that CellView gave out earlier must not be used afterwards.
    old.swap(blocks_);
    blockStart_ = nullptr;
    blockSize_ = blockUsed_ = storedSize_ = liveSize_ = 0;
    for (RowText& line : lines_) {
        liveSize_ += line.Bytes();
        if (line.size == 0)
            continue;
        char* at = Place(line.Bytes(), line.wide);
        std::memcpy(at, line.at, line.Bytes());
        line.at = at;
    }
}

void GridModel::Rebuild(const auto& xChange) {
    Flush();
    beginResetModel();
    xChange();
    // Set between the begin and the end of the reset, so that the view finds the new count when it
    // asks again.
    viewRows_ = TargetViewRows();
    endResetModel();
    emit Rebuilt();
}

void GridModel::SetRows(int xValue) {
    xValue = qMax(0, xValue);
    if (xValue == rows_)
        return;
    Rebuild([&] {
        const bool fewer = xValue < rows_;
        lines_.resize(std::size_t(xValue));
        if (fewer)
            CompactTexts(); // the texts of the rows gone are let go
        ends_.resize(std::size_t(xValue) * std::size_t(cols_), 0);
        rowData_.resize(xValue);
        rows_ = xValue;
        fixedRows_ = qMin(fixedRows_, rows_);
    });
}

void GridModel::SetCols(int xValue) {
    xValue = qMax(0, xValue);
    if (xValue == cols_)
        return;
    Rebuild([&] {
        QList<QStringList> rows;
        rows.reserve(rows_);
        // The cells are read out as strings while cols_ is still the old count, since CellView
        // finds a row's offsets by it. Pieces that AppendRow stored beyond the old columns are
        // lost: a row of a, b and c added with 2 columns has an empty third cell after SetCols(3).
        for (int r = 0; r < rows_; ++r)
            rows.append(RowCells(r, qMin(cols_, xValue)));
        cols_ = xValue;
        ends_.assign(std::size_t(rows_) * std::size_t(cols_), 0);
        for (int r = 0; r < rows_; ++r)
            SetRowCells(r, rows[r]);
        alignCodes_.resize(cols_, flexAlignGeneral);
        alignFlags_.clear();
        for (int code : alignCodes_)
            alignFlags_.append(QVariant(int(QtAlignment(code))));
    });
}

QStringList GridModel::RowCells(int xRow, int xCols) const {
    QStringList cells;
    cells.reserve(xCols);
    for (int c = 0; c < xCols; ++c)
        cells.append(CellView(xRow, c).toString());
    return cells;
}

void GridModel::SetRowCells(int xRow, const QStringList& xCells) {
    QString line;
    quint32* ends = ends_.data() + std::size_t(xRow) * std::size_t(cols_);
    // Ends are taken from lengths, not found by tabs, so a tab inside a cell's text stays in that
    // cell. The cells ab, empty and c give the ends 2, 3 and 5.
    for (int c = 0; c < cols_; ++c) {
        if (c > 0)
            line += QLatin1Char('\t');
        if (c < xCells.size())
            line += xCells[c];
        ends[c] = quint32(line.size());
    }
    // The old text leaves the live total before Store adds the new one. With 600000 bytes stored
    // and 200000 live, 400000 are left behind, more than a block and more than the live ones, so
    // the texts are compacted.
    liveSize_ -= lines_[std::size_t(xRow)].Bytes();
    lines_[std::size_t(xRow)] = Store(line);
    // Rewritten rows leave their old texts behind: let them go once they are most of the blocks.
    if (storedSize_ - liveSize_ > kBlockSize && storedSize_ - liveSize_ > liveSize_)
        CompactTexts();
}

void GridModel::SetFixedRows(int xValue) {
    xValue = qBound(0, xValue, rows_);
    if (xValue == fixedRows_)
        return;
    if ((xValue > 0) == (fixedRows_ > 0)) { // the same row 0 stays the heading
        fixedRows_ = xValue;
        return;
    }
    Rebuild([&] { fixedRows_ = xValue; });
}

void GridModel::ReserveRows(int xCount) {
    if (xCount <= rows_)
        return;
    lines_.reserve(std::size_t(xCount));
    ends_.reserve(std::size_t(xCount) * std::size_t(cols_));
    rowData_.reserve(xCount);
}

void GridModel::AppendRow(QStringView xTabbedText) {
    // The text is kept as it is; only where its first cols_ pieces end is worked out.
    const std::size_t at = ends_.size();
    ends_.resize(at + std::size_t(cols_));
    quint32* ends = ends_.data() + at;
    const RowText line = Store(xTabbedText);
    // The tab positions are the cells' ends: a, tab, b in 3 columns gives 1 from the tab, then 3
    // and 3 from the loop below, so the third cell is empty.
    int c = TabPositions(reinterpret_cast<const char16_t*>(xTabbedText.utf16()), line.size, ends, cols_);
    for (; c < cols_; ++c)
        ends[c] = line.size; // the last piece, then empty cells
    lines_.push_back(line);
    rowData_.append(0);
    ++rows_;
    ScheduleFlush();
}

void GridModel::ScheduleFlush() {
    // One queued call serves the appends made before the event loop runs again, so 1000 rows added
    // in a loop can reach the view as one insertion.
    if (flushQueued_)
        return;
    flushQueued_ = true;
    QMetaObject::invokeMethod(this, &GridModel::Flush, Qt::QueuedConnection);
}

void GridModel::Flush() {
    flushQueued_ = false;
    const int target = TargetViewRows();
    // The queued call finds nothing to do when the rows were flushed meanwhile. A smaller count
    // reaches the view through Rebuild, not here.
    if (target <= viewRows_)
        return;
    beginInsertRows(QModelIndex(), viewRows_, target - 1);
    viewRows_ = target;
    endInsertRows();
}

CellText GridModel::CellView(int xRow, int xCol) const {
    // Nothing is checked here: the caller keeps row and column in range.
    const quint32* ends = ends_.data() + std::size_t(xRow) * std::size_t(cols_);
    const quint32 end = ends[xCol];
    // The 1 steps over the tab. For a missing cell it would pass the end of the text, so qMin
    // brings it back and the cell is empty: ends 1, 3, 3 make the third cell run from 3 to 3.
    const quint32 start = xCol == 0 ? 0 : qMin(ends[xCol - 1] + 1, end);
    const RowText& line = lines_[std::size_t(xRow)];
    if (line.wide)
        return QStringView(reinterpret_cast<const char16_t*>(line.at) + start, qsizetype(end - start));
    return QLatin1StringView(line.at + start, qsizetype(end - start));
}

QString GridModel::Text(int xRow, int xCol) const {
    if (!Valid(xRow, xCol))
        return QString();
    return CellView(xRow, xCol).toString();
}

void GridModel::SetText(int xRow, int xCol, const QString& xText) {
    if (!Valid(xRow, xCol))
        return;
    QStringList cells = RowCells(xRow, cols_);
    cells[xCol] = xText;
    SetRowCells(xRow, cells);
    // A negative view row is the heading. A row still waiting for Flush sends nothing, as the view
    // reads it once it is inserted.
    const int viewRow = ViewRow(xRow);
    if (viewRow < 0)
        emit headerDataChanged(Qt::Horizontal, xCol, xCol);
    else if (viewRow < viewRows_)
        emit dataChanged(index(viewRow, xCol), index(viewRow, xCol), {Qt::DisplayRole});
}

qint32 GridModel::RowData(int xRow) const {
    return xRow >= 0 && xRow < rows_ ? rowData_[xRow] : 0;
}

void GridModel::SetRowData(int xRow, qint32 xValue) {
    if (xRow >= 0 && xRow < rows_)
        rowData_[xRow] = xValue;
}

int GridModel::Alignment(int xCol) const {
    return xCol >= 0 && xCol < cols_ ? alignCodes_[xCol] : flexAlignGeneral;
}

void GridModel::SetAlignment(int xCol, int xCode) {
    if (xCol < 0 || xCol >= cols_)
        return;
    alignCodes_[xCol] = xCode;
    alignFlags_[xCol] = QVariant(int(QtAlignment(xCode)));
    if (viewRows_ > 0)
        emit dataChanged(index(0, xCol), index(viewRows_ - 1, xCol), {Qt::TextAlignmentRole});
}

void GridModel::Reorder(int xFirst, const QList<int>& xOrder) {
    if (xOrder.isEmpty())
        return;
    const std::size_t cols = std::size_t(cols_);
    // Rows are gathered aside first, since writing in place would overwrite rows still to be read;
    // the characters stay in their blocks. The order holds grid rows, no more than stand from
    // xFirst on: 3, 1, 2 at xFirst 1 puts the old row 3 in row 1.
    std::vector<RowText> lines(std::size_t(xOrder.size()));
    std::vector<quint32> ends(std::size_t(xOrder.size()) * cols);
    QList<qint32> data(xOrder.size());
    for (qsizetype i = 0; i < xOrder.size(); ++i) {
        const int from = xOrder[i];
        lines[std::size_t(i)] = lines_[std::size_t(from)];
        std::copy_n(ends_.begin() + std::ptrdiff_t(std::size_t(from) * cols), cols,
                    ends.begin() + std::ptrdiff_t(std::size_t(i) * cols));
        data[i] = rowData_[from];
    }
    std::copy(lines.begin(), lines.end(), lines_.begin() + xFirst);
    std::copy(ends.begin(), ends.end(), ends_.begin() + std::ptrdiff_t(std::size_t(xFirst) * cols));
    std::copy(data.begin(), data.end(), rowData_.begin() + xFirst);
    Flush();
    // Cells changed places but no row came or went, so dataChanged is enough and the scroll
    // position and selection stay.
    const int firstView = qMax(0, ViewRow(xFirst));
    if (viewRows_ > firstView && cols_ > 0)
        emit dataChanged(index(firstView, 0), index(viewRows_ - 1, cols_ - 1), {Qt::DisplayRole});
}

int GridModel::rowCount(const QModelIndex& xParent) const {
    // The count the view has been told of, not rows_: Qt wants rows announced before they are
    // counted.
    return xParent.isValid() ? 0 : viewRows_;
}

int GridModel::columnCount(const QModelIndex& xParent) const {
    return xParent.isValid() ? 0 : cols_;
}

QVariant GridModel::data(const QModelIndex& xIndex, int xRole) const {
    // Only shown cells become strings; the alignment is cached.
    if (xRole == Qt::DisplayRole || xRole == Qt::ToolTipRole) // the tip shows a cut-off text whole
        return Text(xIndex.row() + ShownFixed(), xIndex.column());
    if (xRole == Qt::TextAlignmentRole)
        return alignFlags_[xIndex.column()];
    return {};
}

QVariant GridModel::headerData(int xSection, Qt::Orientation xOrientation, int xRole) const {
    // SetCols leaves the spoken headings as they are, so one for a column no longer there is held
    // back by cols_. An empty one falls through to the base class.
    if (xRole == Qt::AccessibleTextRole && xOrientation == Qt::Horizontal && xSection >= 0 &&
        xSection < qMin(cols_, int(spokenHeadings_.size())) && !spokenHeadings_[xSection].isEmpty())
        return spokenHeadings_[xSection];
    if (xRole != Qt::DisplayRole)
        return QAbstractTableModel::headerData(xSection, xOrientation, xRole);
    if (xOrientation == Qt::Vertical)
        return xSection + ShownFixed(); // the grid row number, which is the record number
    return ShownFixed() > 0 && xSection < cols_ ? QVariant(Text(0, xSection)) : QVariant();
}

bool GridModel::setHeaderData(int xSection, Qt::Orientation xOrientation, const QVariant& xValue, int xRole) {
    if (xRole != Qt::AccessibleTextRole || xOrientation != Qt::Horizontal || xSection < 0)
        return false;
    // Sections may be named in any order; the gaps are filled with empty texts.
    while (spokenHeadings_.size() <= xSection)
        spokenHeadings_.append(QString());
    spokenHeadings_[xSection] = xValue.toString();
    emit headerDataChanged(xOrientation, xSection, xSection);
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& xIndex) const {
    // No cell is editable in the view; texts change through SetText.
    return xIndex.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace platform
