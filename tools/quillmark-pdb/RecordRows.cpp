// The records of a database as rows of the report's grid.
#include "RecordRows.h"

#include "pdb/modDB.h"

namespace pdbtool {

namespace {

const QString kTab = QStringLiteral("\t");
constexpr int kColumnWidth = 1300;
constexpr int kGeneralAlignment = 9; // the grid's own, for a field type without an alignment

// The grid's alignment code for a field's alignment (0 right, 1 left, 2 centred).
int GridAlignment(qint32 xFieldAlignment) {
    switch (xFieldAlignment) {
    case 0:
        return 7; // right, centred vertically
    case 1:
        return 1; // left
    case 2:
        return 4; // centred
    default:
        return kGeneralAlignment;
    }
}

} // namespace

RecordRows::RecordRows(modDB::RecordReader& xReader) : reader_(xReader) {
    const qint32 fields = reader_.FieldCount();
    headings_ = reader_.FieldNamesLine(kTab).split(kTab);
    headings_.resize(fields);
    for (qint32 i = 0; i < fields; ++i)
        alignments_.append(GridAlignment(reader_.FieldAlignment(i)));
    rows_ = 1 + qMax(0, reader_.RecordCount());
}

int RecordRows::ColWidth(int xCol) const {
    return xCol >= 0 && xCol < Cols() ? kColumnWidth : 0;
}

int RecordRows::ColAlignment(int xCol) const {
    return xCol >= 0 && xCol < Cols() ? alignments_[xCol] : kGeneralAlignment;
}

QString RecordRows::TextMatrix(int xRow, int xCol) const {
    if (xCol < 0 || xCol >= Cols() || xRow < 0 || xRow >= rows_)
        return {};
    if (xRow == 0)
        return headings_[xCol];
    if (xRow != current_)
        MoveTo(xRow);
    if (size_t(xCol) >= ends_.size())
        return {};
    const qsizetype start = xCol == 0 ? 0 : ends_[size_t(xCol) - 1] + 1;
    return line_.mid(start, ends_[size_t(xCol)] - start);
}

void RecordRows::MoveTo(int xRow) const {
    if (xRow < current_ || current_ == 0) {
        first_ = 1;
        current_ = 0;
    }
    while (current_ < xRow) {
        if (reader_.ReadRecordLine(first_, line_, kTab) == -1) {
            line_.clear();
            current_ = xRow;
            break;
        }
        ++current_;
    }
    // The cells as splitting the line at its tabs gives them, without a string made for each
    // cell the report never asks for.
    ends_.clear();
    const QChar* text = line_.constData();
    for (qsizetype i = 0; i < line_.size(); ++i)
        if (text[i] == QLatin1Char('\t'))
            ends_.push_back(i);
    ends_.push_back(line_.size());
    if (progress_)
        progress_(xRow);
}

} // namespace pdbtool
