// The grid's table: flat row-major cells, appended rows published to the view in batches.
#include "platform/widgets/GridModel.h"

#include "platform/widgets/GridControl.h"

#include <QMetaObject>

namespace platform {

namespace {

Qt::Alignment QtAlignment(int xCode) {
    switch (xCode) {
    case flexAlignLeftTop: return Qt::AlignLeft | Qt::AlignTop;
    case flexAlignLeftBottom: return Qt::AlignLeft | Qt::AlignBottom;
    case flexAlignCenterTop: return Qt::AlignHCenter | Qt::AlignTop;
    case flexAlignCenterCenter: return Qt::AlignCenter;
    case flexAlignCenterBottom: return Qt::AlignHCenter | Qt::AlignBottom;
    case flexAlignRightTop: return Qt::AlignRight | Qt::AlignTop;
    case flexAlignRightCenter: return Qt::AlignRight | Qt::AlignVCenter;
    case flexAlignRightBottom: return Qt::AlignRight | Qt::AlignBottom;
    default: return Qt::AlignLeft | Qt::AlignVCenter; // left/centre and general
    }
}

} // namespace

GridModel::GridModel(QObject* xParent) : QAbstractTableModel(xParent) {}

void GridModel::Rebuild(const auto& xChange) {
    Flush();
    beginResetModel();
    xChange();
    viewRows_ = TargetViewRows();
    endResetModel();
    emit Rebuilt();
}

void GridModel::SetRows(int xValue) {
    xValue = qMax(0, xValue);
    if (xValue == rows_)
        return;
    Rebuild([&] {
        cells_.resize(qsizetype(xValue) * cols_);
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
        QList<QString> cells(qsizetype(rows_) * xValue);
        const int kept = qMin(cols_, xValue);
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < kept; ++c)
                cells[qsizetype(r) * xValue + c] = cells_[qsizetype(r) * cols_ + c];
        cells_ = std::move(cells);
        cols_ = xValue;
        alignCodes_.resize(cols_, flexAlignGeneral);
        alignFlags_.clear();
        for (int code : alignCodes_)
            alignFlags_.append(QVariant(int(QtAlignment(code))));
    });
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

void GridModel::AppendRow(const QString& xTabbedText) {
    cells_.resize(cells_.size() + cols_);
    QString* row = cells_.data() + qsizetype(rows_) * cols_;
    const QChar* text = xTabbedText.constData();
    const qsizetype size = xTabbedText.size();
    qsizetype start = 0;
    for (int c = 0; c < cols_; ++c) {
        qsizetype tab = xTabbedText.indexOf(QLatin1Char('\t'), start);
        if (tab < 0)
            tab = size;
        row[c] = QString(text + start, tab - start);
        if (tab == size)
            break;
        start = tab + 1;
    }
    rowData_.append(0);
    ++rows_;
    ScheduleFlush();
}

void GridModel::ScheduleFlush() {
    if (flushQueued_)
        return;
    flushQueued_ = true;
    QMetaObject::invokeMethod(this, &GridModel::Flush, Qt::QueuedConnection);
}

void GridModel::Flush() {
    flushQueued_ = false;
    const int target = TargetViewRows();
    if (target <= viewRows_)
        return;
    beginInsertRows(QModelIndex(), viewRows_, target - 1);
    viewRows_ = target;
    endInsertRows();
}

QString GridModel::Text(int xRow, int xCol) const {
    return Valid(xRow, xCol) ? cells_[qsizetype(xRow) * cols_ + xCol] : QString();
}

void GridModel::SetText(int xRow, int xCol, const QString& xText) {
    if (!Valid(xRow, xCol))
        return;
    cells_[qsizetype(xRow) * cols_ + xCol] = xText;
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
    QList<QString> cells(xOrder.size() * qsizetype(cols_));
    QList<qint32> data(xOrder.size());
    for (qsizetype i = 0; i < xOrder.size(); ++i) {
        const qsizetype from = qsizetype(xOrder[i]) * cols_;
        for (int c = 0; c < cols_; ++c)
            cells[i * cols_ + c] = std::move(cells_[from + c]);
        data[i] = rowData_[xOrder[i]];
    }
    std::move(cells.begin(), cells.end(), cells_.begin() + qsizetype(xFirst) * cols_);
    std::copy(data.begin(), data.end(), rowData_.begin() + xFirst);
    Flush();
    const int firstView = qMax(0, ViewRow(xFirst));
    if (viewRows_ > firstView && cols_ > 0)
        emit dataChanged(index(firstView, 0), index(viewRows_ - 1, cols_ - 1), {Qt::DisplayRole});
}

int GridModel::rowCount(const QModelIndex& xParent) const { return xParent.isValid() ? 0 : viewRows_; }

int GridModel::columnCount(const QModelIndex& xParent) const { return xParent.isValid() ? 0 : cols_; }

QVariant GridModel::data(const QModelIndex& xIndex, int xRole) const {
    // No allocation here: the cell's QString is shared into the variant, the alignment is cached.
    if (xRole == Qt::DisplayRole || xRole == Qt::ToolTipRole) // the tip shows a cut-off text whole
        return cells_[qsizetype(xIndex.row() + ShownFixed()) * cols_ + xIndex.column()];
    if (xRole == Qt::TextAlignmentRole)
        return alignFlags_[xIndex.column()];
    return {};
}

QVariant GridModel::headerData(int xSection, Qt::Orientation xOrientation, int xRole) const {
    if (xRole != Qt::DisplayRole)
        return QAbstractTableModel::headerData(xSection, xOrientation, xRole);
    if (xOrientation == Qt::Vertical)
        return xSection + ShownFixed(); // the grid row number, which is the record number
    return ShownFixed() > 0 && xSection < cols_ ? QVariant(cells_[xSection]) : QVariant();
}

Qt::ItemFlags GridModel::flags(const QModelIndex& xIndex) const {
    return xIndex.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace platform
