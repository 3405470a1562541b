// The explorer's commands on several records: copy the selected cells to the clipboard, paste
// records from it, delete the selected rows, sort the view by a column heading, find the next
// match of the last search, and export the file shown. Each write is one change of the file,
// undone in one step.
#include "explorer/frmMantenimiento.h"

#include "explorer/ExplorerMessages.h"
#include "explorer/FileChangeBar.h"
#include "explorer/FindTest.h"
#include "explorer/HeadingSort.h"
#include "explorer/frmBuscarRegistro.h"
#include "pdb/DbSession.h"
#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/GridControl.h"
#include "platform/widgets/StatusBarControl.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <vector>

namespace {

const QString kAppTitle = QStringLiteral("Quillmark");
const QString kViewPanel = QStringLiteral("Orden");

// The clipboard's lines: a line break ends a line, a carriage return before it is dropped, and
// the empty line after a last line break is none.
QStringList ClipboardLines(const QString& xText) {
    QStringList lines = xText.split(u'\n');
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Appends xText with the characters that mean something in HTML written as entities.
template <class View> void AppendEscaped(QString& xOut, View xText) {
    // Runs without such a character go in whole.
    qsizetype from = 0;
    for (qsizetype i = 0; i < xText.size(); ++i) {
        const char16_t c = char16_t(xText[i].unicode());
        const char16_t* entity = c == u'&'   ? u"&amp;"
                                 : c == u'<' ? u"&lt;"
                                 : c == u'>' ? u"&gt;"
                                 : c == u'"' ? u"&quot;"
                                             : nullptr;
        if (!entity)
            continue;
        xOut += xText.mid(from, i - from);
        xOut += QStringView(entity);
        from = i + 1;
    }
    xOut += xText.mid(from);
}

} // namespace

QList<int> frmMantenimiento::SelectedRecordRows() const {
    QList<int> rows;
    for (const int row : grdPDB->SelectedRows())
        if (row >= 1 && row < grdPDB->Rows())
            rows.append(row);
    return rows;
}

void frmMantenimiento::CopySelection() {
    const QList<int> rows = SelectedRecordRows();
    const QList<int> cols = grdPDB->SelectedCols();
    if (rows.isEmpty() || cols.isEmpty())
        return;
    // Whole rows carry their field names as a first line; a rectangle of cells does not. The
    // cells are read in place, without a copy each.
    const bool wholeRows = grdPDB->WholeRowsSelected();
    // Room for every line, guessed from the first row's length, so the texts rarely move.
    qsizetype rowLength = cols.size();
    for (const int col : cols)
        rowLength += grdPDB->CellView(rows.first(), col).size();
    const qsizetype lines = rows.size() + 1;
    QString text;
    text.reserve(lines * rowLength * 5 / 4);
    QString html;
    html.reserve(lines * (rowLength + 10 * cols.size() + 10) * 5 / 4);
    html += u"<html><head><meta charset=\"utf-8\"></head><body><table>\n";
    const auto addLine = [&](int xRow, bool xHeading) {
        html += u"<tr>";
        for (qsizetype i = 0; i < cols.size(); ++i) {
            const int col = cols[i];
            const platform::CellText cell = xHeading || wholeRows || grdPDB->IsSelected(xRow, col)
                                                ? grdPDB->CellView(xRow, col)
                                                : platform::CellText();
            if (i > 0)
                text += u'\t';
            cell.AppendTo(text);
            html += xHeading ? u"<th>" : u"<td>";
            cell.visit([&](auto xView) { AppendEscaped(html, xView); });
            html += xHeading ? u"</th>" : u"</td>";
        }
        text += u'\n';
        html += u"</tr>\n";
    };
    if (wholeRows)
        addLine(0, true);
    for (const int row : rows)
        addLine(row, false);
    html += u"</table></body></html>\n";
    auto* data = new QMimeData;
    data->setText(text);
    data->setHtml(html);
    QGuiApplication::clipboard()->setMimeData(data);
}

void frmMantenimiento::DeleteSelected(const QList<int>& xRows) {
    if (!FileStillThere())
        return;
    if (platform::MsgBox(QStringLiteral("Do you want to delete the %1 selected records?").arg(xRows.size()), kAppTitle,
                         platform::vbYesNo, platform::vbQuestion) != platform::vbYes)
        return;
    modDB::DbSession session;
    if (!OpenShownFile(session))
        return;
    std::vector<qint32> ids;
    for (const int row : xRows)
        ids.push_back(grdPDB->RowData(row));
    // A record another program deleted: the grid is reread to show so, and nothing is deleted.
    for (const qint32 id : ids)
        if (modDB::RecordExists(id) == modDB::False) {
            RereadKeepingPlace();
            session.Release();
            ShowWarning(explorer::kRecordNotInFile);
            return;
        }
    // The first record below the selection that stays takes the current place.
    qint32 next = 0;
    for (int r = xRows.last() + 1; r < grdPDB->Rows() && next == 0; ++r)
        if (!xRows.contains(r))
            next = grdPDB->RowData(r);
    const int col = grdPDB->Col();
    if (!CommitOrReread(session, [this, &ids] {
            modDB::DeleteRecords(ids);
            RereadTable();
        }))
        return;
    int place = grdPDB->Rows() - 1;
    for (int r = 1; next != 0 && r < grdPDB->Rows(); ++r)
        if (grdPDB->RowData(r) == next)
            place = r;
    PlaceCurrentRow(place, col);
}

void frmMantenimiento::PasteRecords() {
    if (!FileStillThere())
        return;
    const QStringList lines = ClipboardLines(QGuiApplication::clipboard()->text());
    if (lines.isEmpty())
        return;
    modDB::DbSession session;
    if (!OpenShownFile(session))
        return;
    const int col = qMax(0, grdPDB->Col());
    int firstNew = 0;
    // A refusal is an error of the command's work: the file is released unwritten and the
    // message names the line of the clipboard and the field.
    if (!CommitOrReread(session, [&] {
            const QString names = modDB::FieldNamesLine(QStringLiteral("\t"));
            const int skipped = lines.first() == names ? 1 : 0;
            QList<QStringList> records;
            records.reserve(lines.size() - skipped);
            for (qsizetype i = skipped; i < lines.size(); ++i)
                records.append(lines[i].split(u'\t'));
            qint32 badRecord = -1;
            qint32 badField = -1;
            firstNew = modDB::RecordCount() + 1;
            if (modDB::AddRecords(records, badRecord, badField) == modDB::False) {
                const QStringList& values = records[badRecord];
                const qint32 fields = modDB::FieldCount();
                const QString field = modDB::FieldName(badField);
                const QString type = modDB::FieldTypeName(badField);
                const qsizetype line = badRecord + skipped + 1;
                QString why;
                if (values.size() < fields)
                    why = QStringLiteral("Nothing was pasted: line %1 has %2 values for %3 fields; the field %4 has "
                                         "none.")
                              .arg(line)
                              .arg(values.size())
                              .arg(fields)
                              .arg(field);
                else if (values.size() > fields)
                    why = QStringLiteral("Nothing was pasted: line %1 has %2 values for %3 fields; the last field is "
                                         "%4.")
                              .arg(line)
                              .arg(values.size())
                              .arg(fields)
                              .arg(field);
                else
                    why = QStringLiteral("Nothing was pasted: on line %1 the value \"%2\" does not convert to the "
                                         "field %3 (%4).")
                              .arg(line)
                              .arg(values[badField], field, type);
                if (const QString holds = explorer::WhatTypeHolds(type); values.size() == fields && !holds.isEmpty())
                    why += QStringLiteral("\r\n") + holds;
                throw platform::RuntimeError(0, QStringLiteral("Quillmark"), why);
            }
            RereadTable();
        }))
        return;
    // The records pasted are selected, the first of them current.
    PlaceCurrentRow(firstNew, col);
    grdPDB->SelectRows(firstNew, grdPDB->Rows() - 1);
}

void frmMantenimiento::grdPDB_HeadingClick(int xCol) {
    if (grdPDB->Rows() <= 1)
        return;
    RunCommand([this, xCol] { SortViewBy(xCol); });
}

void frmMantenimiento::SortViewBy(int xCol) {
    if (xCol < 0 || xCol >= grdPDB->Cols() || grdPDB->Rows() <= 1)
        return;
    // A second click on the same heading turns the order round.
    const bool descending = xCol == viewSortCol_ && !viewSortDescending_;
    const explorer::HeadingClass kind = explorer::HeadingClassOf(grdCampos->TextMatrix(xCol, 1));
    const int row = grdPDB->Row();
    const qint32 current = row > 0 ? grdPDB->RowData(row) : 0;
    grdPDB->SortBy(xCol, [kind, descending](const QList<QStringView>& xTexts) {
        return explorer::HeadingOrder(xTexts, kind, descending);
    });
    ShowViewOrder(xCol, descending);
    // The record that was current stays current, in its new place.
    int place = 1;
    for (int r = 1; r < grdPDB->Rows(); ++r)
        if (grdPDB->RowData(r) == current) {
            place = r;
            break;
        }
    PlaceCurrentRow(place, grdPDB->Col());
}

void frmMantenimiento::ShowViewOrder(int xCol, bool xDescending) {
    viewSortCol_ = xCol;
    viewSortDescending_ = xDescending;
    grdPDB->SetSortArrow(xCol, xDescending);
    const QString text = xCol < 0 ? QString()
                                  : QStringLiteral("View sorted by %1, %2 (the file is unchanged)")
                                        .arg(grdPDB->TextMatrix(0, xCol),
                                             xDescending ? QStringLiteral("descending") : QStringLiteral("ascending"));
    sbarEstado->SetPanelText(kViewPanel, text);
    sbarEstado->SetPanelVisible(kViewPanel, xCol >= 0);
}

void frmMantenimiento::FindNext() {
    if (!lastFind_) {
        SearchRecords(); // nothing to repeat yet: the dialog asks what to find
        return;
    }
    const int rows = grdPDB->Rows();
    const int col = lastFind_->col;
    if (rows <= 1 || col < 0 || col >= grdPDB->Cols()) {
        ShowWarning(QStringLiteral("Text not found"));
        return;
    }
    const explorer::FindTest& test = *lastFind_->test;
    const int start = qMax(0, grdPDB->Row());
    int found = 0;
    for (int r = start + 1; r < rows && found == 0; ++r)
        if (test.Matches(grdPDB->TextMatrix(r, col)))
            found = r;
    bool wrapped = false;
    for (int r = 1; r <= start && r < rows && found == 0; ++r)
        if (test.Matches(grdPDB->TextMatrix(r, col))) {
            found = r;
            wrapped = true;
        }
    if (found == 0) {
        ShowWarning(QStringLiteral("Text not found"));
        return;
    }
    PlaceCurrentRow(found, col);
    if (wrapped)
        ShowWarning(QStringLiteral("Find Next reached the last record and went on from the first."));
}

void frmMantenimiento::ExportTable() {
    if (OpenExport && FileStillThere())
        OpenExport(fileShown_);
}
