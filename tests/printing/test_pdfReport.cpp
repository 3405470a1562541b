// Real PDF files through the QPrinter canvas: the customers sample printed from the explorer and
// read back with pdftotext and pdffonts, and PDF files that a failed run must not leave behind.
#include "PrintTestSupport.h"

#include "explorer/frmMantenimiento.h"
#include "fixtures/TempDir.h"
#include "platform/CommonDialog.h"
#include "platform/RuntimeError.h"
#include "platform/os/modMainHelpers.h"
#include "platform/paint/FontFace.h"
#include "platform/widgets/GridControl.h"
#include "platform/widgets/PrinterCanvas.h"
#include "platform/widgets/QtPrinting.h"
#include "platform/widgets/ToolbarControl.h"
#include "printing/ReportText.h"
#include "printing/modImpresionGRD.h"
#include "support/ScriptedPrintDialogs.h"

#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// The output of a poppler tool on xFile, or a failure message in xError.
QString Poppler(const QString& xTool, const QStringList& xArgs, QString& xError) {
    const QString program = QStandardPaths::findExecutable(xTool);
    if (program.isEmpty()) {
        xError = xTool + QStringLiteral(" is missing (poppler-utils, scripts/install-deps.sh)");
        return {};
    }
    QProcess process;
    process.start(program, xArgs);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        xError = xTool + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A PDF file as its text, every run of blanks made one space.
QString PdfText(const QString& xFile, QString& xError) {
    return Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), xFile, QStringLiteral("-")}, xError)
        .replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
}

// A grid that fails when the rows below xRow are read.
class FailingGrid : public platform::TableGrid {
public:
    int failAt = 0;
    QString TextMatrix(int xRow, int xCol) const override {
        if (xRow == failAt)
            throw platform::RuntimeError(1004, platform::AppErrorSource(), QStringLiteral("The grid failed"));
        return TableGrid::TextMatrix(xRow, xCol);
    }
};

bool PrintTo(QPrinter& xPrinter, const platform::IGridSource& xGrid) {
    platform::PrinterCanvas canvas(&xPrinter);
    platform::App().printer = &canvas;
    clsColImpresionGrd header;
    clsColImpresionGrd footer;
    platform::CommonDialog dialog;
    const bool printed = modImpresionGRD::OutImpresion(QStringLiteral("Title"), xGrid, dialog, header, footer);
    platform::App().printer = nullptr;
    return printed;
}

} // namespace

class TestPdfReport : public QObject {
    Q_OBJECT

private slots:
    // The customers sample printed from the explorer to a PDF file: every text that fits its
    // column is in the file, in the Liberation fonts, embedded.
    void customersSample() {
        TempDir dir;
        const QString pdf = dir.Path(QStringLiteral("customers.pdf"));
        PrintBench bench;
        bench.dialogs.answers.clear();
        platform::PresetPrintDialogs confirm;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        platform::QtPrinting::PreparePrinter(printer);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        platform::PrinterCanvas canvas(&printer);
        platform::App().printer = &canvas;
        platform::App().printDialogs = &confirm;

        frmMantenimiento window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.OpenPDB(QStringLiteral(QM_SAMPLES_DIR "/customers.pdb"));
        QCOMPARE(window.grdPDB->Rows(), 49);
        QTest::mouseClick(window.tlbOpciones->widgetForAction(window.tlbOpciones->Button(QStringLiteral("Imprimir"))),
                          Qt::LeftButton);
        QVERIFY(QFileInfo(pdf).size() > 0);
        QCOMPARE(QDir(dir.Path(QString())).entryList(QDir::Files), QStringList{QStringLiteral("customers.pdf")});

        QString error;
        const QString text = PdfText(pdf, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const char* expected :
             {"customers", "Data Base Report", "End of Report", "Page : 1", "Page : 2", "Date : 03/09/2024 00:00:00"})
            QVERIFY2(text.contains(QLatin1String(expected)), expected);
        QVERIFY(text.contains(printing::ProperCase(modMain::UserName())));
        const platform::FontFace face(QStringLiteral("Arial"), modImpresionGRD::TamanoLetraDetalle, false);
        const QList<qint32> lefts = modImpresionGRD::PosicionColumna;
        int checked = 0;
        for (int c = 0; c < window.grdPDB->Cols(); ++c) {
            const QString heading = window.grdPDB->TextMatrix(0, c);
            QVERIFY2(text.contains(heading), qPrintable(heading));
            for (int r = 1; r < window.grdPDB->Rows(); ++r) {
                const QString value = window.grdPDB->TextMatrix(r, c).trimmed();
                if (c + 1 < lefts.size() && face.Width(value) > lefts[c + 1] - lefts[c])
                    continue; // cut to fit its column
                QVERIFY2(text.contains(value), qPrintable(QStringLiteral("row %1: %2").arg(r).arg(value)));
                ++checked;
            }
        }
        QVERIFY(checked > 48 * 6);

        const QString fonts = Poppler(QStringLiteral("pdffonts"), {pdf}, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const char* family : {"LiberationSans", "LiberationSerif-Bold"}) {
            // name, type, encoding, then "yes" in the column that tells the font is embedded
            const QRegularExpression embedded(
                QStringLiteral("^%1\\s+CID TrueType\\s+\\S+\\s+yes\\s").arg(QLatin1String(family)),
                QRegularExpression::MultilineOption);
            QVERIFY2(embedded.match(fonts).hasMatch(), qPrintable(fonts));
        }
        platform::App().printer = nullptr;
        platform::App().printDialogs = nullptr;
    }

    // A run that fails midway leaves no PDF file and no partial one; the file that was there
    // before stays as it was. A run that succeeds replaces it.
    void failedRunLeavesNothing() {
        TempDir dir;
        const QString pdf = dir.Path(QStringLiteral("report.pdf"));
        QVERIFY(TempDir::WriteAll(pdf, "the old report"));
        PrintBench bench;
        bench.dialogs.answers = {platform::ScriptedPrintDialogs::Confirmed(),
                                 platform::ScriptedPrintDialogs::Confirmed()};
        FailingGrid grid;
        grid.SetCols(2);
        grid.SetColWidth(0, 1300);
        grid.SetColWidth(1, 1300);
        for (int r = 0; r <= 200; ++r)
            grid.AddItem(QStringLiteral("a%1\tb%1").arg(r));
        grid.failAt = 150;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QVERIFY_THROWS_EXCEPTION(platform::RuntimeError, PrintTo(printer, grid));
        QCOMPARE(TempDir::ReadAll(pdf), QByteArray("the old report"));
        QCOMPARE(QDir(dir.Path(QString())).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("report.pdf")});
        QCOMPARE(printer.outputFileName(), pdf);

        grid.failAt = -1;
        QVERIFY(PrintTo(printer, grid));
        QVERIFY(TempDir::ReadAll(pdf).startsWith("%PDF"));
        QCOMPARE(QDir(dir.Path(QString())).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("report.pdf")});
        QString error;
        QVERIFY(PdfText(pdf, error).contains(QStringLiteral("b200")));
    }
};

QTEST_MAIN(TestPdfReport)
#include "test_pdfReport.moc"
