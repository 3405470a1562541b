// A grid that is only a table of texts with column widths and alignments, filled the way the
// grid control is filled (rows appended from tab-separated text), for reports made without a window.
#pragma once

#include "platform/GridSource.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

class TableGrid : public IGridSource {
public:
    // Columns are added with width 0 and the general alignment (9); rows are kept.
    void SetCols(int xValue);
    void SetColWidth(int xCol, int xTwips);
    void SetColAlignment(int xCol, int xAlignment);
    // Appends a row: the text split at tabs, one piece per column (extra pieces are dropped).
    void AddItem(const QString& xItem);
    void SetTextMatrix(int xRow, int xCol, const QString& xText);

    int Rows() const override { return int(rows_.size()); }
    int Cols() const override { return int(widths_.size()); }
    int ColWidth(int xCol) const override;
    int ColAlignment(int xCol) const override;
    QString TextMatrix(int xRow, int xCol) const override;

private:
    QList<QStringList> rows_;
    QList<int> widths_;
    QList<int> alignments_;
};

} // namespace platform
