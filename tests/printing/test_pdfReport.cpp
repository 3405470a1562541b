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

#include <QApplication>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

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

bool PrintTo(QPrinter& xPrinter, const platform::IGridSource& xGrid, int xOrientation = platform::vbPRORPortrait,
             bool xFit = false, const QString& xTitle = QStringLiteral("Title")) {
    platform::PrinterCanvas canvas(&xPrinter);
    platform::PresetPrintDialogs confirm(xOrientation);
    platform::IPrintDialogs* dialogs = platform::App().printDialogs;
    if (xOrientation == platform::vbPRORLandscape)
        platform::App().printDialogs = &confirm;
    platform::App().printer = &canvas;
    clsColImpresionGrd header;
    clsColImpresionGrd footer;
    platform::CommonDialog dialog;
    modImpresionGRD::PrintOptions options;
    options.fitColumns = xFit;
    const bool printed = modImpresionGRD::OutImpresion(xTitle, xGrid, dialog, header, footer, options);
    platform::App().printer = nullptr;
    platform::App().printDialogs = dialogs;
    return printed;
}

// Points xPrinter at the PDF file xFile, with the program's settings for a printer.
void PrintToPdf(QPrinter& xPrinter, const QString& xFile) {
    xPrinter.setOutputFormat(QPrinter::PdfFormat);
    xPrinter.setOutputFileName(xFile);
    platform::QtPrinting::PreparePrinter(xPrinter);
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
        PrintToPdf(printer, pdf);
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
        // Each column's texts have the usable width's share of its grid width (the gaps between
        // columns counted in the width they share), at the text size the scale gives.
        double gridWidth = 0;
        for (int c = 0; c < window.grdPDB->Cols(); ++c)
            gridWidth += window.grdPDB->ColWidth(c) + 50;
        const double q = std::nearbyint(12240 / gridWidth * 100) / 100;
        const platform::FontFace face(QStringLiteral("Arial"), q < 1 ? float(std::floor(q * 10)) : 10.0f, false);
        int checked = 0;
        for (int c = 0; c < window.grdPDB->Cols(); ++c) {
            const QString heading = window.grdPDB->TextMatrix(0, c);
            QVERIFY2(text.contains(heading), qPrintable(heading));
            const double room = std::floor(11540 * window.grdPDB->ColWidth(c) / gridWidth);
            for (int r = 1; r < window.grdPDB->Rows(); ++r) {
                const QString value = window.grdPDB->TextMatrix(r, c).trimmed();
                if (face.Width(value) > room)
                    continue; // cut to fit its column
                QVERIFY2(text.contains(value), qPrintable(QStringLiteral("row %1: %2").arg(r).arg(value)));
                ++checked;
            }
        }
        QVERIFY(checked > 48 * 6);

        const QString fonts = Poppler(QStringLiteral("pdffonts"), {pdf}, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const char* family : {"LiberationSans", "LiberationSerif-Bold"}) {
            // name (with its subset's tag), type, encoding, then "yes" in the columns that tell the
            // font is embedded and a subset
            const QRegularExpression embedded(
                QStringLiteral("^[A-Z]{6}\\+%1\\s+CID TrueType\\s+\\S+\\s+yes\\s+yes\\s").arg(QLatin1String(family)),
                QRegularExpression::MultilineOption);
            QVERIFY2(embedded.match(fonts).hasMatch(), qPrintable(fonts));
        }
        platform::App().printer = nullptr;
        platform::App().printDialogs = nullptr;
    }

    // Real reports read back word by word: no two words of a page overlap and every word lies
    // inside the page's printable area, whatever the number of columns and the paper's direction.
    void wordsApartAndOnThePage_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("fit"); // columns by their texts' widths
        QTest::addColumn<QString>("title");
        const int portrait = platform::vbPRORPortrait;
        const int landscape = platform::vbPRORLandscape;
        QTest::newRow("customers, portrait") << "customers.pdb" << portrait << false << QString();
        QTest::newRow("customers, landscape") << "customers.pdb" << landscape << false << QString();
        QTest::newRow("customers, fitted") << "customers.pdb" << portrait << true << QString();
        QTest::newRow("inventory") << "inventory.pdb" << portrait << false << QString();
        QTest::newRow("inventory, fitted") << "inventory.pdb" << portrait << true << QString();
        QTest::newRow("12 columns") << "12" << portrait << false << QString();
        QTest::newRow("40 columns") << "40" << portrait << false << QString();
        QTest::newRow("40 columns, landscape") << "40" << landscape << false << QString();
        QTest::newRow("40 columns, fitted") << "40" << portrait << true << QString();
        QTest::newRow("255 columns") << "255" << portrait << false << QString();
        QTest::newRow("255 columns, fitted") << "255" << portrait << true << QString();
        // A file name far wider than the page, as the window's title of the report.
        QTest::newRow("12 columns, long title")
            << "12" << portrait << false << QStringLiteral("Quarterly ").repeated(40);
    }
    void wordsApartAndOnThePage() {
        QFETCH(QString, source);
        QFETCH(int, orientation);
        QFETCH(bool, fit);
        QFETCH(QString, title);
        if (title.isEmpty())
            title = QStringLiteral("Title");
        TempDir dir;
        const QString pdf = dir.Path(QStringLiteral("report.pdf"));
        PrintBench bench;
        QPrinter printer(QPrinter::HighResolution);
        PrintToPdf(printer, pdf);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        int cols = 0;
        if (source.endsWith(QLatin1String(".pdb"))) {
            frmMantenimiento window;
            window.OpenPDB(QStringLiteral(QM_SAMPLES_DIR "/") + source);
            QVERIFY(window.grdPDB->Rows() > 1);
            cols = window.grdPDB->Cols();
            QVERIFY(PrintTo(printer, *window.grdPDB, orientation, fit, title));
        } else {
            cols = source.toInt();
            QVERIFY(PrintTo(printer, *WideGrid(cols, 70), orientation, fit, title));
        }
        QString error;
        QSizeF page;
        const QList<Word> words = PdfWords(pdf, page, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(words.size() > cols);
        // The printable area: the PDF's margins of 9 points at the sides, 18 above and below.
        const QRectF printable(9, 18, page.width() - 18, page.height() - 36);
        constexpr double kSlack = 0.05; // points: pdftotext rounds what it prints
        int headings = 0;
        double lastLeft = 0; // of a heading or cell on page 1
        for (qsizetype i = 0; i < words.size(); ++i) {
            const Word& w = words[i];
            if (w.page == 1 && w.text.startsWith(QLatin1String("Heading")))
                ++headings;
            if (w.page == 1 && (w.text.startsWith(u'H') || w.text.startsWith(u'v')))
                lastLeft = qMax(lastLeft, w.box.left());
            if (!printable.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(w.box))
                QFAIL(qPrintable(QStringLiteral("page %1: \"%2\" at %3..%4 of %5")
                                     .arg(w.page)
                                     .arg(w.text)
                                     .arg(w.box.left())
                                     .arg(w.box.right())
                                     .arg(page.width())));
            for (qsizetype j = i + 1; j < words.size() && words[j].page == w.page; ++j) {
                const QRectF shared = w.box.intersected(words[j].box);
                if (shared.width() > kSlack && shared.height() > kSlack)
                    QFAIL(qPrintable(
                        QStringLiteral("page %1: \"%2\" over \"%3\"").arg(w.page).arg(w.text, words[j].text)));
            }
        }
        if (!source.endsWith(QLatin1String(".pdb"))) {
            // The last column is on the page: its left edge is the usable width's last share.
            const double usable = (orientation == platform::vbPRORLandscape ? 15840 : 12240) - 700;
            QVERIFY2(lastLeft >= 9 + usable / 20 * (cols - 1) / cols - 0.5, qPrintable(QString::number(lastLeft)));
            if (cols <= 40)
                QCOMPARE(headings, cols);
        }
    }

    // Fitted to their content, the columns give every value of the customers sample its whole
    // text, where the grid's widths (the dates' column narrowed by the user) cut the dates.
    void fittedColumnsPrintWhole() {
        frmMantenimiento window;
        window.OpenPDB(QStringLiteral(QM_SAMPLES_DIR "/customers.pdb"));
        QCOMPARE(window.grdPDB->Rows(), 49);
        QCOMPARE(window.grdPDB->TextMatrix(0, 2), QStringLiteral("Since"));
        window.grdPDB->SetColWidth(2, 700);
        for (const bool fit : {false, true}) {
            TempDir dir;
            const QString pdf = dir.Path(QStringLiteral("report.pdf"));
            PrintBench bench;
            QPrinter printer(QPrinter::HighResolution);
            PrintToPdf(printer, pdf);
            printer.setPageSize(QPageSize(QPageSize::Letter));
            QVERIFY(PrintTo(printer, *window.grdPDB, platform::vbPRORPortrait, fit));
            QString error;
            const QString text = PdfText(pdf, error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QStringList missing;
            for (int r = 0; r < window.grdPDB->Rows(); ++r)
                for (int c = 0; c < window.grdPDB->Cols(); ++c)
                    if (const QString value = window.grdPDB->TextMatrix(r, c).trimmed().replace(
                            QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
                        !text.contains(value))
                        missing << value;
            if (fit)
                QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(" | "))));
            else
                QVERIFY(missing.contains(QStringLiteral("21 Nov 2022 16:45:00")));
        }
    }

    // Letters with combining marks are shaped as one character, and characters the report's
    // font lacks come from another installed font, embedded: the PDF's text holds them whole.
    void shapedAndFallbackCharacters() {
        TempDir dir;
        const QString pdf = dir.Path(QStringLiteral("marks.pdf"));
        PrintBench bench;
        platform::TableGrid grid;
        grid.SetCols(2);
        grid.SetColWidth(0, 1300);
        grid.SetColWidth(1, 1300);
        grid.SetColAlignment(0, 1);
        grid.SetColAlignment(1, 7);
        grid.AddItem(QStringLiteral("Name\tMark"));
        grid.AddItem(QStringLiteral("Sen\u0303or\tCafe\u0301"));
        grid.AddItem(QStringLiteral("Thumb \U0001F44D\tok"));
        QPrinter printer(QPrinter::HighResolution);
        PrintToPdf(printer, pdf);
        QVERIFY(PrintTo(printer, grid));
        QString error;
        // Shaped, a letter and its mark become the font's one accented letter.
        const QString text = PdfText(pdf, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const QString& expected : {QStringLiteral("Se\u00F1or"), QStringLiteral("Caf\u00E9")})
            QVERIFY2(text.contains(expected), qPrintable(text));
        // The mark sits on its letter: the word is no wider than the word without it.
        QSizeF page;
        const QList<Word> words = PdfWords(pdf, page, error);
        double marked = 0;
        for (const Word& w : words) {
            if (w.text == QStringLiteral("Se\u00F1or"))
                marked = w.box.width();
        }
        QVERIFY(marked > 0);
        const platform::FontFace face(QStringLiteral("Arial"), 10, false);
        QVERIFY2(marked <= face.Width(QStringLiteral("Senor")) / 20 + 0.5, qPrintable(QString::number(marked)));
        const QString fonts = Poppler(QStringLiteral("pdffonts"), {pdf}, error);
        QVERIFY2(
            QRegularExpression(QStringLiteral("^\\S*Symbola\\S*\\s+.*\\syes\\s"), QRegularExpression::MultilineOption)
                .match(fonts)
                .hasMatch(),
            qPrintable(fonts));
    }

    // The print dialog offers a range of pages with every page chosen: accepted as it opens, it
    // asks for the whole report, and a range the user types is the one printed.
    void printDialogChoosesEveryPage() {
        for (const bool typeRange : {false, true}) {
            platform::QtPrinting printing;
            bool offered = false;
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                offered = dialog->testOption(QAbstractPrintDialog::PrintPageRange) &&
                          dialog->printRange() == QAbstractPrintDialog::AllPages && dialog->maxPage() >= 65535;
                if (typeRange) { // as the user does: the "Pages from" choice, then its two boxes
                    auto* range = dialog->findChild<QRadioButton*>(QStringLiteral("printRange"));
                    auto* from = dialog->findChild<QSpinBox*>(QStringLiteral("from"));
                    auto* to = dialog->findChild<QSpinBox*>(QStringLiteral("to"));
                    if (!range || !from || !to) {
                        dialog->reject();
                        return;
                    }
                    range->click();
                    to->setValue(7);
                    from->setValue(3);
                }
                dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
                dialog->printer()->setOutputFileName(QDir::temp().filePath(QStringLiteral("unprinted.pdf")));
                dialog->accept();
            });
            platform::PrintDialogRequest request;
            request.flags = modImpresionGRD::kPrintFlags;
            const platform::PrintDialogResult result = printing.ShowPrinter(request);
            QVERIFY(offered);
            QCOMPARE(int(result.outcome), int(platform::PrintDialogResult::Printed));
            QCOMPARE(result.fromPage, typeRange ? 3 : 0);
            QCOMPARE(result.toPage, typeRange ? 7 : 0);
            platform::App().printer = nullptr;
        }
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
