// A report run as a whole: the print dialog (cancelled, failing, its options and orientation),
// grids at the edges, errors in the middle of a run (their sources, the busy pointer put back,
// the document thrown away), and the table report run without dialogs.
#include "PrintTestSupport.h"

#include "platform/CommonDialog.h"
#include "platform/RuntimeError.h"
#include "platform/os/FreedMemory.h"
#include "platform/widgets/GridControl.h"
#include "printing/TableReport.h"
#include "printing/modImpresionGRD.h"
#include "support/ScriptedPrintDialogs.h"

#include <QApplication>
#include <QCursor>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QM_OWN_ALLOCATOR 1 // the sanitizer's allocator stands in for the C library's
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_OWN_ALLOCATOR 1
#endif
#endif

using Text = platform::RecordingCanvas::Text;

namespace {

modImpresionGRD::ReportLayout gLayout; // of the last run

bool Print(const platform::IGridSource& xGrid, platform::CommonDialog& xDialog) {
    clsColImpresionGrd header;
    clsColImpresionGrd footer;
    header.Add(QStringLiteral("Data Base Report"), 2);
    footer.Add(QStringLiteral("End of Report"), 2);
    modImpresionGRD::PrintOptions options;
    options.layout = &gLayout;
    return modImpresionGRD::OutImpresion(QStringLiteral("Title"), xGrid, xDialog, header, footer, options);
}

bool Print(const platform::IGridSource& xGrid) {
    platform::CommonDialog dialog;
    return Print(xGrid, dialog);
}

// A grid that fails when one cell is read.
class FailingGrid : public platform::IGridSource {
public:
    FailingGrid(const platform::IGridSource& xGrid, int xRow, QString xSource)
        : grid_(xGrid), row_(xRow), source_(xSource) {}
    int Rows() const override { return grid_.Rows(); }
    int Cols() const override { return grid_.Cols(); }
    int ColWidth(int xCol) const override { return grid_.ColWidth(xCol); }
    int ColAlignment(int xCol) const override { return grid_.ColAlignment(xCol); }
    QString TextMatrix(int xRow, int xCol) const override {
        if (xRow == row_)
            throw platform::RuntimeError(1004, source_, QStringLiteral("The grid failed"));
        return grid_.TextMatrix(xRow, xCol);
    }

private:
    const platform::IGridSource& grid_;
    int row_;
    QString source_;
};

bool Busy() {
    return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

} // namespace

class TestReportRun : public QObject {
    Q_OBJECT

private slots:
    void dialogConfirmed() {
        PrintBench bench;
        bench.dialogs.answers = {platform::ScriptedPrintDialogs::Confirmed(platform::vbPRORLandscape)};
        bool busyWhileShown = false;
        bench.dialogs.onShow = [&] { busyWhileShown = Busy(); };
        platform::CommonDialog dialog;
        auto grid = MakeGrid(3, 5);
        QVERIFY(Print(*grid, dialog));
        QVERIFY(busyWhileShown);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(bench.dialogs.requests.size(), 1);
        QCOMPARE(bench.dialogs.requests[0].flags, 262);
        QCOMPARE(dialog.Flags, 262);
        QCOMPARE(dialog.Orientation, int(platform::vbPRORLandscape));
        QCOMPARE(bench.canvas.Orientation(), int(platform::vbPRORLandscape));
        QCOMPARE(gLayout.AnchoUtil, 15840 - 700);
        QCOMPARE(bench.canvas.ended, 1);
        QCOMPARE(bench.canvas.killed, 0);
        QVERIFY(bench.boxes.calls.isEmpty());
    }

    // Cancelled: nothing printed, nothing shown. Failing: the message once. False both times.
    void dialogNotConfirmed_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled") << true;
        QTest::newRow("failing") << false;
    }
    void dialogNotConfirmed() {
        QFETCH(bool, cancel);
        PrintBench bench;
        bench.dialogs.answers = {
            cancel ? platform::PrintDialogResult{}
                   : platform::ScriptedPrintDialogs::Failure(28660, QStringLiteral("Printer not found"))};
        auto grid = MakeGrid(3, 5);
        QVERIFY(!Print(*grid));
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(bench.canvas.begun, 0);
        QVERIFY(bench.canvas.texts.isEmpty());
        if (cancel) {
            QVERIFY(bench.boxes.calls.isEmpty());
            return;
        }
        QCOMPARE(bench.boxes.calls.size(), 1);
        QCOMPARE(bench.boxes.calls[0].text, modImpresionGRD::kPrinterFailure);
        QCOMPARE(bench.boxes.calls[0].text,
                 QStringLiteral("Error de la Impresora, verifique que est\u00e9 lista para imprimir."));
        QCOMPARE(bench.boxes.calls[0].title, QStringLiteral("Error"));
        QCOMPARE(bench.boxes.calls[0].buttons, int(platform::vbOKOnly));
        QCOMPARE(bench.boxes.calls[0].icon, int(platform::vbNoIcon));
    }

    // The heading row only: page 1 with the header, headings and rule, then the footer.
    void headingRowOnly() {
        PrintBench bench;
        auto grid = MakeGrid(3, 0);
        QVERIFY(Print(*grid));
        QCOMPARE(bench.canvas.pages, 1);
        const QStringList texts = bench.Texts();
        QVERIFY(texts.contains(QStringLiteral("H2")));
        QCOMPARE(texts.mid(texts.size() - 2), QStringList({QStringLiteral("End of Report"), QString()}));
        QCOMPARE(bench.canvas.RulesOnPage(1).size(), 4);
        QCOMPARE(bench.canvas.ended, 1);
    }

    // The grid control prints exactly as a plain table with the same contents.
    void gridControlPrintsAsTable() {
        auto table = MakeGrid(4, 60, 1300, 7);
        table->SetColAlignment(0, 1);
        platform::GridControl control;
        control.SetCols(4);
        for (int r = 0; r < table->Rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < 4; ++c)
                cells << table->TextMatrix(r, c);
            control.AddItem(cells.join(u'\t'));
        }
        control.SetFixedRows(1);
        for (int c = 0; c < 4; ++c) {
            control.SetColWidth(c, table->ColWidth(c));
            control.SetColAlignment(c, table->ColAlignment(c));
        }
        QList<Text> fromTable, fromControl;
        {
            PrintBench bench;
            QVERIFY(Print(*table));
            fromTable = bench.canvas.texts;
        }
        {
            PrintBench bench;
            QVERIFY(Print(control));
            fromControl = bench.canvas.texts;
        }
        QCOMPARE(fromControl.size(), fromTable.size());
        for (qsizetype i = 0; i < fromTable.size(); ++i) {
            QCOMPARE(fromControl[i].text, fromTable[i].text);
            QCOMPARE(fromControl[i].x, fromTable[i].x);
            QCOMPARE(fromControl[i].y, fromTable[i].y);
            QCOMPARE(fromControl[i].page, fromTable[i].page);
        }
    }

    // An error ends the run: raised to the caller with its number and description, its source
    // rewritten where it passed, the pointer restored and the document thrown away.
    void errorMidRun_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("source");
        const QString app = platform::AppErrorSource();
        QTest::newRow("grid fails in a body row")
            << "grid" << 1004 << app + QStringLiteral(".ImpresionLVW.OutImpresion");
        QTest::newRow("grid fails with its own source") << "grid-own" << 1004 << "MSFlexGrid";
        QTest::newRow("new page fails") << "NewPage" << 482 << app + QStringLiteral(".ImpresionLVW.Veri_Hoja");
        QTest::newRow("page 2 header fails")
            << "Print@2" << 482 << app + QStringLiteral(".ImpresionLVW.ImprimirEncabezado.\r\n");
        QTest::newRow("footer fails") << "Line@footer" << 482
                                      << app + QStringLiteral(".ImpresionLVW.ImprimirPiePagina");
        QTest::newRow("ending the document fails")
            << "EndDoc" << 482 << app + QStringLiteral(".ImpresionLVW.OutImpresion");
        QTest::newRow("grid without columns") << "no columns" << 11 << app + QStringLiteral(".\r\n");
        QTest::newRow("lines per page beyond 16 bits")
            << "tall paper" << 6 << app + QStringLiteral(".ImpresionLVW.OutImpresion");
    }
    void errorMidRun() {
        QFETCH(QString, fault);
        QFETCH(int, number);
        QFETCH(QString, source);
        QSizeF paper(12240, 15840);
        if (fault == QLatin1String("tall paper"))
            paper = QSizeF(12240, 20000000);
        PrintBench bench(paper);
        auto table = MakeGrid(3, 60);
        if (fault == QLatin1String("no columns"))
            table = MakeGrid(0, 0);
        FailingGrid failing(*table, 50,
                            fault == QLatin1String("grid") ? platform::AppErrorSource() : QStringLiteral("MSFlexGrid"));
        const bool gridFault = fault.startsWith(QLatin1String("grid"));
        bool busy = false;
        bench.canvas.onOperation = [&](const QString& xOperation, int xPage) {
            busy = Busy();
            const bool lastRule =
                xOperation == QLatin1String("Line") && bench.canvas.RulesOnPage(xPage).size() == 3 && xPage == 2;
            if (xOperation == fault ||
                (fault == QLatin1String("Print@2") && xOperation == QLatin1String("Print") && xPage == 2) ||
                (fault == QLatin1String("Line@footer") && lastRule))
                throw platform::RuntimeError(platform::errPrinter, platform::AppErrorSource(),
                                             QStringLiteral("Printer error"));
        };
        try {
            Print(gridFault ? static_cast<const platform::IGridSource&>(failing) : *table);
            QFAIL("no error raised");
        } catch (const platform::RuntimeError& error) {
            QCOMPARE(error.number, number);
            QCOMPARE(error.source, source);
        }
        QVERIFY(busy);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(bench.canvas.ended, 0);
        QCOMPARE(bench.canvas.killed, 1);
        if (fault == QLatin1String("no columns")) {
            QVERIFY(bench.Texts().contains(QStringLiteral("Title"))); // the page header was printed
            QVERIFY(gLayout.PosicionColumna.isEmpty());
        }
    }

    // The table report run without dialogs (a print to a file): the application's print dialog is
    // not asked, the orientation and pages are the run's, the pages carry the title, "Data Base
    // Report" centred under it and "End of Report" centred after the rows; the application's
    // printer and print dialogs are what they were after the run, also when it fails.
    void tableReportWithoutDialogs_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("fromPage");
        QTest::addColumn<int>("cols"); // 0: a grid the layout refuses
        QTest::newRow("portrait, every page") << int(platform::vbPRORPortrait) << 0 << 3;
        QTest::newRow("landscape, from page 2") << int(platform::vbPRORLandscape) << 2 << 3;
        QTest::newRow("grid without columns") << int(platform::vbPRORPortrait) << 0 << 0;
    }
    void tableReportWithoutDialogs() {
        QFETCH(int, orientation);
        QFETCH(int, fromPage);
        QFETCH(int, cols);
        PrintBench bench;
        platform::RecordingCanvas appPrinter(QSizeF(12240, 15840));
        platform::App().printer = &appPrinter;
        auto table = MakeGrid(cols, 120);
        modImpresionGRD::PrintOptions options;
        options.fromPage = fromPage;
        options.layout = &gLayout;
        bool printed = false;
        int raised = 0;
        try {
            printed = printing::TableReport().PrintWithoutDialogs(bench.canvas, QStringLiteral("customers"), *table,
                                                                  orientation, options);
        } catch (const platform::RuntimeError& error) {
            raised = error.number;
        }
        QCOMPARE(platform::App().printer, static_cast<platform::IPrinterCanvas*>(&appPrinter));
        QCOMPARE(platform::App().printDialogs, static_cast<platform::IPrintDialogs*>(&bench.dialogs));
        QVERIFY(bench.dialogs.requests.isEmpty());
        QCOMPARE(appPrinter.begun, 0);
        if (cols == 0) {
            QCOMPARE(raised, 11);
            QCOMPARE(bench.canvas.killed, 1);
            return;
        }
        QVERIFY(printed);
        QCOMPARE(bench.canvas.Orientation(), orientation);
        const int pages = gLayout.Paginas - qMax(fromPage, 1) + 1;
        QVERIFY(gLayout.Paginas >= 3);
        QCOMPARE(bench.canvas.pages, pages);
        QCOMPARE(bench.Texts(1).filter(QStringLiteral("Page : ")),
                 QStringList{QStringLiteral("Page : %1").arg(qMax(fromPage, 1))});
        const int usable = gLayout.AnchoUtil;
        for (int page = 1; page <= pages; ++page) {
            const Text* title = bench.Find(QStringLiteral("customers"), page);
            const Text* header = bench.Find(QStringLiteral("Data Base Report"), page);
            QVERIFY(title && header && header->y > title->y);
            QVERIFY(Near(header->x, (usable - header->width) / 2));
            const Text* footer = bench.Find(QStringLiteral("End of Report"), page);
            QCOMPARE(footer != nullptr, page == pages);
            if (footer)
                QVERIFY(Near(footer->x, (usable - footer->width) / 2));
        }
    }

    // Every page is told to the progress before it is printed, as the n-th of the run's pages;
    // a progress that answers false ends the run as a failure does: the document thrown away.
    // A report's pages allocate and free buffers of the same sizes; while it runs, freed
    // memory stays with the program for the next page instead of coming back as fresh pages
    // (a fault each), and after it the memory goes back to the system.
    void freedMemoryKeptWhileARunGoesOn() {
#if defined(__GLIBC__) && !defined(QM_OWN_ALLOCATOR)
        constexpr std::size_t kBlock = 1 << 20, kBlocks = 32;
        std::size_t heldFree = 0;
        std::size_t heapDuring = 0;
        {
            const platform::os::KeepFreedMemory keep;
            std::vector<void*> blocks;
            for (std::size_t i = 0; i < kBlocks; ++i) {
                blocks.push_back(std::malloc(kBlock));
                std::memset(blocks.back(), 1, kBlock);
            }
            heapDuring = mallinfo2().arena;
            for (void* block : blocks)
                std::free(block);
            heldFree = mallinfo2().fordblks;
        }
        QVERIFY2(heldFree >= kBlocks * kBlock - kBlock, "freed blocks were given back at once");
        QVERIFY2(mallinfo2().arena + kBlocks * kBlock / 2 < heapDuring, "the memory was kept after the run");
#else
        QSKIP("the GNU C library's allocator is not the one in use");
#endif
    }

    void progressAndCancel_data() {
        QTest::addColumn<int>("cancelAt"); // 0: never
        QTest::newRow("whole run") << 0;
        QTest::newRow("cancelled before page 2") << 2;
        QTest::newRow("cancelled before page 1") << 1;
    }
    void progressAndCancel() {
        QFETCH(int, cancelAt);
        struct Progress : modImpresionGRD::IReportProgress {
            int cancelAt = 0;
            QStringList told;
            bool Page(int xPage, int xDone, int xTotal) override {
                told << QStringLiteral("%1:%2/%3").arg(xPage).arg(xDone).arg(xTotal);
                return xPage != cancelAt;
            }
        } progress;
        progress.cancelAt = cancelAt;
        PrintBench bench;
        auto table = MakeGrid(3, 100);
        clsColImpresionGrd header;
        clsColImpresionGrd footer;
        platform::CommonDialog dialog;
        modImpresionGRD::PrintOptions options;
        options.progress = &progress;
        try {
            QVERIFY(modImpresionGRD::OutImpresion(QStringLiteral("Title"), *table, dialog, header, footer, options));
            QCOMPARE(cancelAt, 0);
        } catch (const platform::RuntimeError& error) {
            QVERIFY(cancelAt != 0);
            QCOMPARE(error.number, modImpresionGRD::errReportCancelled);
        }
        QCOMPARE(bench.canvas.ended, cancelAt == 0 ? 1 : 0);
        QCOMPARE(bench.canvas.killed, cancelAt > 1 ? 1 : 0); // nothing was begun before page 1
        QStringList expected{QStringLiteral("1:1/3"), QStringLiteral("2:2/3"), QStringLiteral("3:3/3")};
        QCOMPARE(progress.told, cancelAt == 0 ? expected : expected.mid(0, cancelAt));
    }

    // After an error the canvas takes the next report as a new document.
    void nextRunAfterAnError() {
        PrintBench bench;
        bench.dialogs.answers << platform::ScriptedPrintDialogs::Confirmed();
        auto table = MakeGrid(3, 60);
        FailingGrid failing(*table, 10, platform::AppErrorSource());
        QVERIFY_THROWS_EXCEPTION(platform::RuntimeError, Print(failing));
        QVERIFY(Print(*table));
        QCOMPARE(bench.canvas.killed, 1);
        QCOMPARE(bench.canvas.ended, 1);
        QCOMPARE(bench.Find(QStringLiteral("Page : 2"))->page, 2);
    }
};

QTEST_MAIN(TestReportRun)
#include "test_reportRun.moc"
