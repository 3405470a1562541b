// The explorer's print command and its preview, driven as the user drives them: the report
// shows the records grid as it stands (after a modify, after a find), with the window's caption,
// "Data Base Report" and "End of Report", through the window's own common dialog.
#include "PrintTestSupport.h"

#include "explorer/frmActualizarValor.h"
#include "explorer/frmBuscarRegistro.h"
#include "explorer/frmMantenimiento.h"
#include "fixtures/PdbFixture.h"
#include "fixtures/TempDir.h"
#include "platform/CommonDialog.h"
#include "platform/widgets/GridControl.h"
#include "platform/widgets/PrintPreview.h"
#include "platform/widgets/ToolbarControl.h"
#include "printing/modImpresionGRD.h"
#include "support/ModalDialogs.h"
#include "support/ScriptedPrintDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>

using Text = platform::RecordingCanvas::Text;

namespace {

// Fields Name (String) and Qty (Int); record i (1-based) holds "r<i>" and 11 - i.
bool WriteTable(const QString& xPath, int xRecords) {
    PdbFixture fixture;
    fixture.AddField(QStringLiteral("Name"), PdbFixture::String).AddField(QStringLiteral("Qty"), PdbFixture::Int);
    for (int i = 1; i <= xRecords; ++i)
        fixture.AddRecord({QStringLiteral("r%1").arg(i), 11 - i});
    return fixture.Save(xPath);
}

using support::RunWithDialogs;

// The body rows of a one-page report as "name/qty", in the order printed: the texts between the
// rule under the headings and the footer's rule.
QStringList BodyRows(const PrintBench& xBench) {
    const float top = xBench.canvas.RulesOnPage(1).at(2).y1;
    const float bottom = xBench.canvas.rules.last().y1;
    QStringList rows;
    QString name;
    for (const Text& t : xBench.canvas.texts) {
        if (t.document != xBench.canvas.begun || t.y < top || t.y >= bottom)
            continue;
        if (t.text.startsWith(u'r'))
            name = t.text;
        else if (!name.isEmpty())
            rows << name + u'/' + t.text;
    }
    return rows;
}

// A grid that notes which rows are read.
class ReadRows : public platform::IGridSource {
public:
    explicit ReadRows(const platform::IGridSource& xGrid) : grid_(xGrid) {}
    int Rows() const override { return grid_.Rows(); }
    int Cols() const override { return grid_.Cols(); }
    int ColWidth(int xCol) const override { return grid_.ColWidth(xCol); }
    int ColAlignment(int xCol) const override { return grid_.ColAlignment(xCol); }
    QString TextMatrix(int xRow, int xCol) const override {
        rows.insert(xRow);
        return grid_.TextMatrix(xRow, xCol);
    }
    mutable QSet<int> rows;

private:
    const platform::IGridSource& grid_;
};

// The report's pages for the preview, noting which are drawn.
class ReportPages : public platform::IPagedReport {
public:
    explicit ReportPages(modImpresionGRD::GridReport& xReport) : report_(xReport) {}
    int Prepare(platform::IPrinterCanvas& xCanvas) override {
        report_.Prepare(xCanvas);
        return report_.PageCount();
    }
    void DrawPage(platform::IPrinterCanvas& xCanvas, int xPage) override {
        drawn.append(xPage);
        report_.PrintPage(xCanvas, xPage);
    }
    QList<int> drawn;

private:
    modImpresionGRD::GridReport& report_;
};

void ClickToolbar(frmMantenimiento& xWindow, const QString& xKey) {
    QTest::mouseClick(xWindow.tlbOpciones->widgetForAction(xWindow.tlbOpciones->Button(xKey)), Qt::LeftButton);
}

} // namespace

class TestPrintTable : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDir> dir_;
    QString path_;

private slots:
    void init() {
        dir_ = std::make_unique<TempDir>();
        QVERIFY(dir_->IsValid());
        path_ = dir_->Path(QStringLiteral("orders.pdb"));
    }

    // The five arguments: the caption, the records grid, the window's dialog, "Data Base Report"
    // centred under the title, "End of Report" centred after the rows.
    void reportOfTheGrid() {
        QVERIFY(WriteTable(path_, 3));
        PrintBench bench;
        bench.dialogs.answers = {platform::ScriptedPrintDialogs::Confirmed(platform::vbPRORLandscape)};
        frmMantenimiento window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.OpenPDB(path_);
        ClickToolbar(window, QStringLiteral("Imprimir"));

        QCOMPARE(bench.dialogs.requests.size(), 1);
        QCOMPARE(window.dlgArchivo->Flags, 262);
        QCOMPARE(window.dlgArchivo->Orientation, int(platform::vbPRORLandscape));
        QCOMPARE(bench.canvas.Width(), 15840);
        QCOMPARE(bench.canvas.ended, 1);
        const Text* title = bench.Find(QStringLiteral("orders"));
        QVERIFY(title);
        QCOMPARE(title->size, 14.0f);
        QVERIFY(title->bold);
        const Text* header = bench.Find(QStringLiteral("Data Base Report"));
        QVERIFY(header && header->y > title->y);
        QVERIFY(Near(header->x, (15140 - header->width) / 2));
        QCOMPARE(header->size, 10.0f);
        const Text* footer = bench.Find(QStringLiteral("End of Report"));
        QVERIFY(footer && Near(footer->x, (15140 - footer->width) / 2));
        QVERIFY(bench.Find(QStringLiteral("Name")) && bench.Find(QStringLiteral("Qty")));
        QCOMPARE(BodyRows(bench),
                 QStringList({QStringLiteral("r1/10"), QStringLiteral("r2/9"), QStringLiteral("r3/8")}));
        // Qty is right-aligned in its column (an Int field), Name at the column's left. The columns
        // share the width as the grid's widths do, each with its 50-twip gap counted in.
        const Text* qty = bench.Find(QStringLiteral("10"));
        const double grid = window.grdPDB->ColWidth(0) + window.grdPDB->ColWidth(1) + 2 * 50;
        QVERIFY(Near(qty->x + qty->width, int(15140 * (grid - 50) / grid), 1));
        QCOMPARE(bench.Find(QStringLiteral("r1"))->x, 0.0f);
    }

    // The same through File > Print, with the keyboard in the open menu.
    void printFromTheMenu() {
        QVERIFY(WriteTable(path_, 2));
        PrintBench bench;
        frmMantenimiento window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.OpenPDB(path_);
        window.mnufile->popup(window.mapToGlobal(QPoint(0, 0)));
        QVERIFY(QTest::qWaitForWindowExposed(window.mnufile));
        QTest::keyClick(window.mnufile, Qt::Key_P);
        QTRY_COMPARE(bench.canvas.ended, 1);
        QCOMPARE(BodyRows(bench), QStringList({QStringLiteral("r1/10"), QStringLiteral("r2/9")}));
    }

    // After a modify the report shows the value as stored (12.6 typed into an Int is 13), though
    // the grid was not reread.
    void afterModify() {
        QVERIFY(WriteTable(path_, 3));
        PrintBench bench;
        frmMantenimiento window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.OpenPDB(path_);
        window.grdPDB->SetRow(2);
        window.grdPDB->SetCol(1);
        window.grdPDB->setFocus();
        const int opened =
            RunWithDialogs([&] { QTest::keyClick(window.grdPDB, Qt::Key_Return); }, {[](QWidget* xDialog) {
                               auto* update = qobject_cast<frmActualizarValor*>(xDialog);
                               QVERIFY(update);
                               update->txtValorNuevo->setFocus();
                               update->txtValorNuevo->clear();
                               QTest::keyClicks(update->txtValorNuevo, QStringLiteral("12.6"));
                               QTest::keyClick(update->txtValorNuevo, Qt::Key_Return);
                           }});
        QCOMPARE(opened, 1);
        QCOMPARE(window.grdPDB->TextMatrix(2, 1), QStringLiteral("13"));
        ClickToolbar(window, QStringLiteral("Imprimir"));
        QCOMPARE(BodyRows(bench),
                 QStringList({QStringLiteral("r1/10"), QStringLiteral("r2/13"), QStringLiteral("r3/8")}));
    }

    // After a find the rows print in the order the find left the grid in.
    void afterFind() {
        QVERIFY(WriteTable(path_, 5));
        PrintBench bench;
        frmMantenimiento window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.OpenPDB(path_);
        const int opened =
            RunWithDialogs([&] { ClickToolbar(window, QStringLiteral("Buscar")); }, {[](QWidget* xDialog) {
                               auto* find = qobject_cast<frmBuscarRegistro*>(xDialog);
                               QVERIFY(find);
                               find->Cmb_Columnas->setCurrentIndex(1);
                               find->Txt_Valor->setFocus();
                               QTest::keyClicks(find->Txt_Valor, QStringLiteral("8"));
                               QTest::keyClick(find->Txt_Valor, Qt::Key_Return);
                           }});
        QCOMPARE(opened, 1);
        ClickToolbar(window, QStringLiteral("Imprimir"));
        QCOMPARE(BodyRows(bench), QStringList({QStringLiteral("r5/6"), QStringLiteral("r4/7"), QStringLiteral("r3/8"),
                                               QStringLiteral("r2/9"), QStringLiteral("r1/10")}));
    }

    // A table with fields but no records: title, header line, headings, footer, no rows.
    void fieldsWithoutRecords() {
        QVERIFY(WriteTable(path_, 0));
        PrintBench bench;
        frmMantenimiento window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.OpenPDB(path_);
        ClickToolbar(window, QStringLiteral("Imprimir"));
        QCOMPARE(bench.canvas.ended, 1);
        const QStringList texts = bench.Texts();
        for (const char* expected : {"orders", "Data Base Report", "Name", "Qty", "End of Report"})
            QVERIFY2(texts.contains(QLatin1String(expected)), expected);
        QVERIFY(BodyRows(bench).isEmpty());
    }

    // Before any file is shown the command does nothing: no dialog, no document.
    void nothingBeforeAFile_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("Imprimir") << "Imprimir";
        QTest::newRow("VistaPrevia") << "VistaPrevia";
    }
    void nothingBeforeAFile() {
        QFETCH(QString, key);
        PrintBench bench;
        frmMantenimiento window;
        QCOMPARE(RunWithDialogs([&] { window.tlbOpciones_ButtonClick(key); }), 0);
        QVERIFY(bench.dialogs.requests.isEmpty());
        QCOMPARE(bench.canvas.begun, 0);
    }

    // File > Print Preview shows the same report page by page, from page 1.
    void previewFromTheMenu() {
        QVERIFY(WriteTable(path_, 120));
        PrintBench bench;
        frmMantenimiento window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.OpenPDB(path_);
        QStringList shown;
        const int opened = RunWithDialogs(
            [&] {
                window.mnufile->popup(window.mapToGlobal(QPoint(0, 0)));
                QVERIFY(QTest::qWaitForWindowExposed(window.mnufile));
                QTest::keyClick(window.mnufile, Qt::Key_V);
            },
            {[&shown](QWidget* xDialog) {
                QCOMPARE(xDialog->windowTitle(), QStringLiteral("Print Preview"));
                auto* number = xDialog->findChild<QLabel*>(QStringLiteral("PageNumber"));
                QVERIFY(number);
                shown << number->text();
                QTest::keyClick(xDialog, Qt::Key_End);
                shown << number->text();
                QTest::keyClick(xDialog, Qt::Key_PageUp);
                shown << number->text();
            }});
        QCOMPARE(opened, 1);
        // 41 or 43 rows a page on Letter or A4 paper
        QCOMPARE(shown, QStringList({QStringLiteral("Page 1 of 3"), QStringLiteral("Page 3 of 3"),
                                     QStringLiteral("Page 2 of 3")}));
        QVERIFY(bench.dialogs.requests.isEmpty()); // the preview has its own print button
        QCOMPARE(bench.canvas.begun, 0);           // and its own canvas
        QCOMPARE(platform::App().printer, &bench.canvas);
    }

    // The preview draws the pages looked at and no other: opening it on a long report reads the
    // rows of page 1 only; going to the last page reads that page's rows.
    void previewDrawsOnlyPagesLookedAt() {
        auto table = MakeGrid(3, 5000);
        ReadRows grid(*table);
        clsColImpresionGrd header;
        clsColImpresionGrd footer;
        footer.Add(QStringLiteral("End of Report"), 2);
        modImpresionGRD::GridReport report(QStringLiteral("Title"), grid, header, footer);
        ReportPages pages(report);
        QSet<int> firstView;
        QSet<int> lastView;
        const int opened =
            RunWithDialogs([&] { platform::ShowPrintPreview(nullptr, pages, [] {}); }, {[&](QWidget* xDialog) {
                               firstView = grid.rows;
                               QCOMPARE(pages.drawn, QList<int>{1});
                               grid.rows.clear();
                               QTest::keyClick(xDialog, Qt::Key_End);
                               lastView = grid.rows;
                           }});
        QCOMPARE(opened, 1);
        const int last = report.PageCount();
        QVERIFY(last > 100);
        QCOMPARE(pages.drawn, QList<int>({1, last}));
        int first = 0;
        int end = 0;
        report.RowsOfPage(1, first, end);
        QCOMPARE(firstView.size(), end + 1); // the headings and page 1's rows
        QVERIFY(!firstView.contains(end + 1));
        report.RowsOfPage(last, first, end);
        QVERIFY(lastView.contains(5000) && lastView.contains(first) && !lastView.contains(first - 1));
    }
};

QTEST_MAIN(TestPrintTable)
#include "test_printTable.moc"
