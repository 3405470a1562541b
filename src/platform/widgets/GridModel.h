// The table behind the grid control: each row one text holding its cells, with where each cell
// ends, the rows' texts kept together in large blocks; every row a 32-bit RowData.
#pragma once

#include "platform/widgets/CellText.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace platform {

// Rows are addressed as grid rows (header rows included); the view sees the rows below the
// shown fixed row. Appended rows reach the view in one batch (Flush), which keeps filling a
// grid of tens of thousands of rows linear. A row's text is copied into blocks shared by many
// rows (no allocation of its own), with the end offsets of its cells in it; a cell becomes a
// QString of its own only when it is shown or asked for. A row whose characters all lie in
// Latin-1 is kept in one byte each, any other in UTF-16.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* xParent = nullptr);

    int Rows() const { return rows_; }
    int Cols() const { return cols_; }
    int FixedRows() const { return fixedRows_; }
    // The fixed rows shown as headings: row 0 when there is at least one fixed row.
    int ShownFixed() const { return fixedRows_ > 0 ? 1 : 0; }
    int ViewRow(int xGridRow) const { return xGridRow - ShownFixed(); }

    void SetRows(int xValue);
    void SetCols(int xValue);
    void SetFixedRows(int xValue);
    void AppendRow(QStringView xTabbedText);
    // Makes room for xCount rows in all, so appending up to that many moves nothing.
    void ReserveRows(int xCount);

    QString Text(int xRow, int xCol) const;
    // The cell's characters inside its row's text: valid until a cell is written or the rows change.
    CellText CellView(int xRow, int xCol) const;
    void SetText(int xRow, int xCol, const QString& xText);
    qint32 RowData(int xRow) const;
    void SetRowData(int xRow, qint32 xValue);
    int Alignment(int xCol) const;
    void SetAlignment(int xCol, int xCode);

    // Puts rows xFirst.. in the order given: xOrder[i] is the old index of new row xFirst + i.
    void Reorder(int xFirst, const QList<int>& xOrder);

    // Tells the view about rows appended since the last flush.
    void Flush();

    int rowCount(const QModelIndex& xParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& xParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& xIndex, int xRole = Qt::DisplayRole) const override;
    QVariant headerData(int xSection, Qt::Orientation xOrientation, int xRole = Qt::DisplayRole) const override;
    // Takes only a column's name for a screen reader (Qt::AccessibleTextRole), told where no heading shows.
    bool setHeaderData(int xSection, Qt::Orientation xOrientation, const QVariant& xValue,
                       int xRole = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& xIndex) const override;

signals:
    // The view's rows or columns were rebuilt (not emitted for a flush of appended rows).
    void Rebuilt();

private:
    bool Valid(int xRow, int xCol) const { return xRow >= 0 && xRow < rows_ && xCol >= 0 && xCol < cols_; }
    int TargetViewRows() const { return rows_ - ShownFixed(); }
    void Rebuild(const auto& xChange);
    void ScheduleFlush();
    QStringList RowCells(int xRow, int xCols) const;
    // Stores xCells (xCols of them, missing ones empty) as row xRow's text and cell ends.
    void SetRowCells(int xRow, const QStringList& xCells);

    int rows_ = 0;
    int cols_ = 0;
    int fixedRows_ = 0;
    // A row's text, inside one of the blocks: xSize characters of one byte, or of two when wide.
    struct RowText {
        const char* at = nullptr;
        quint32 size = 0;
        bool wide = false;
        std::size_t Bytes() const { return std::size_t(size) << (wide ? 1 : 0); }
    };
    // Copies xText into the blocks; where it now stands.
    RowText Store(QStringView xText);
    // Room in the blocks for a text of xBytes (UTF-16 when xWide, which starts on an even byte).
    char* Place(std::size_t xBytes, bool xWide);
    // Puts the texts of the rows there are into new blocks, dropping those of rows gone or rewritten.
    void CompactTexts();

    // Row r's cells, each after the previous cell's end and one separator character: cell c of
    // row r spans from min(end of cell c-1 + 1, its own end) to ends_[r * cols_ + c]. A cell
    // whose end equals the previous cell's is empty, so rows with fewer pieces need no padding.
    std::vector<RowText> lines_;
    std::vector<std::unique_ptr<char[]>> blocks_; // the last one is being filled
    void NewBlock();
    char* blockStart_ = nullptr; // where the last block's texts start
    std::size_t blockSize_ = 0;  // of the last block, in bytes
    std::size_t blockUsed_ = 0;  // bytes filled in the last block
    std::size_t storedSize_ = 0; // bytes in all blocks
    std::size_t liveSize_ = 0;   // bytes of the rows' texts now
    std::vector<quint32> ends_;
    QList<qint32> rowData_;
    QList<int> alignCodes_;
    QList<QVariant> alignFlags_; // Qt alignment for each column, built once per change
    QStringList spokenHeadings_; // the columns' names for a screen reader, by column
    int viewRows_ = 0;           // rows the view has been told about
    bool flushQueued_ = false;
};

} // namespace platform
