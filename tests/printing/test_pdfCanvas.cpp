// The canvas that writes PDF files itself, against the painter canvas on Qt's PDF writer: the same
// reports read back word by word and rendered, its fonts, and devices that fail as it writes.
#include "PrintTestSupport.h"

#include "RecordRows.h"
#include "fixtures/TempDir.h"
#include "pdb/modDB.h"
#include "platform/RuntimeError.h"
#include "platform/paint/PainterCanvas.h"
#include "platform/paint/PdfCanvas.h"
#include "platform/widgets/PrinterCanvas.h"
#include "platform/widgets/QtPrinting.h"
#include "printing/TableReport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const QString kTitle = QStringLiteral("Title");
const QString kCreator = QStringLiteral("quillmark-pdb");

// A report's source: a database read as the print command reads it, or a grid.
struct Source {
    std::unique_ptr<modDB::RecordReader> reader;
    std::unique_ptr<pdbtool::RecordRows> rows;
    std::unique_ptr<platform::TableGrid> grid;
    const platform::IGridSource& Grid() const {
        return rows ? static_cast<const platform::IGridSource&>(*rows) : *grid;
    }
};

// A grid of one heading row and xRows, one cell a row and column.
std::unique_ptr<platform::TableGrid> GridOf(const QList<QStringList>& xRows, int xWidth = 1300) {
    auto grid = std::make_unique<platform::TableGrid>();
    grid->SetCols(int(xRows[0].size()));
    for (int c = 0; c < grid->Cols(); ++c) {
        grid->SetColWidth(c, xWidth);
        grid->SetColAlignment(c, c % 2 ? 7 : 1);
    }
    for (const QStringList& row : xRows)
        grid->AddItem(row.join(QLatin1Char('\t')));
    return grid;
}

// "customers.pdb" and the like from the samples, "large" the generated sample, "40" a grid of 40
// columns, "marks" texts shaped or drawn in another font, "cut" a value wider than its column.
bool OpenSource(const QString& xName, Source& xSource) {
    if (xName.endsWith(QLatin1String(".pdb")) || xName == QLatin1String("large")) {
        const QString file = xName == QLatin1String("large") ? QStringLiteral(QM_LARGE_SAMPLE)
                                                             : QStringLiteral(QM_SAMPLES_DIR "/") + xName;
        xSource.reader = std::make_unique<modDB::RecordReader>();
        if (!xSource.reader->Open(file, true))
            return false;
        xSource.rows = std::make_unique<pdbtool::RecordRows>(*xSource.reader);
    } else if (xName == QLatin1String("marks")) {
        xSource.grid = GridOf({{QStringLiteral("Name"), QStringLiteral("Mark")},
                               {QStringLiteral("Sen\u0303or"), QStringLiteral("Cafe\u0301")},
                               {QStringLiteral("Thumb \U0001F44D"), QStringLiteral("ok \U0001F44D ok")},
                               {QStringLiteral("A\u0301B\u0300C"), QStringLiteral("plain")}});
    } else if (xName == QLatin1String("cut")) {
        xSource.grid = GridOf({{QStringLiteral("Short"), QStringLiteral("Long")},
                               {QStringLiteral("a"), QStringLiteral("a value far wider than its column ").repeated(4)},
                               {QStringLiteral("(b)"), QStringLiteral("back\\slash (and) brackets")}},
                              900);
    } else {
        xSource.grid = WideGrid(xName.toInt(), 40);
    }
    return true;
}

struct Run {
    QPageSize paper{QPageSize::Letter};
    int orientation = platform::vbPRORPortrait;
    int fromPage = 0;
    int toPage = 0;
};

void PrintOn(platform::IPrinterCanvas& xCanvas, const Source& xSource, const Run& xRun) {
    modImpresionGRD::PrintOptions options;
    options.fromPage = xRun.fromPage;
    options.toPage = xRun.toPage;
    printing::TableReport().PrintWithoutDialogs(xCanvas, kTitle, xSource.Grid(), xRun.orientation, options);
}

// The report through the painter canvas on Qt's PDF writer, as the print command made it.
bool PrintWithQt(const QString& xFile, const Source& xSource, const Run& xRun) {
    QFile file(xFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QPdfWriter writer(&file);
    writer.setResolution(1440);
    writer.setTitle(kTitle);
    writer.setCreator(kCreator);
    writer.setPageLayout(QPageLayout(xRun.paper, QPageLayout::Portrait, platform::PainterCanvas::PdfMargins()));
    platform::PainterCanvas canvas(&writer);
    PrintOn(canvas, xSource, xRun);
    return true;
}

bool PrintWithPdfCanvas(const QString& xFile, const Source& xSource, const Run& xRun) {
    QFile file(xFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    platform::PdfCanvas canvas(&file, xRun.paper, kTitle, kCreator);
    PrintOn(canvas, xSource, xRun);
    return file.flush();
}

// pdffonts' rows as "name emb sub", the name without its subset tag.
QStringList Fonts(const QString& xFile, QString& xError) {
    const QString listing = Poppler(QStringLiteral("pdffonts"), {xFile}, xError);
    static const QRegularExpression row(
        QStringLiteral(
            "^(?:[A-Z]{6}\\+)?(\\S+)\\s+(?:Type 3|CID TrueType|TrueType|\\S+)\\s+\\S+\\s+(yes|no)\\s+(yes|no)"),
        QRegularExpression::MultilineOption);
    QStringList fonts;
    for (auto match = row.globalMatch(listing); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        fonts << m.captured(1) + QLatin1Char(' ') + m.captured(2) + QLatin1Char(' ') + m.captured(3);
    }
    fonts.removeDuplicates();
    fonts.sort();
    return fonts;
}

// Page xPage of xFile rendered in grey at 72 dots an inch.
QImage Rendered(const QString& xFile, int xPage, QString& xError) {
    const QString stem = xFile + QStringLiteral(".page");
    Poppler(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-gray"), QStringLiteral("-singlefile"),
             QStringLiteral("-f"), QString::number(xPage), QStringLiteral("-l"), QString::number(xPage), xFile, stem},
            xError);
    return QImage(stem + QStringLiteral(".pgm")).convertToFormat(QImage::Format_Grayscale8);
}

int DarkPixels(const QImage& xImage) {
    int dark = 0;
    for (int y = 0; y < xImage.height(); ++y) {
        const uchar* line = xImage.constScanLine(y);
        for (int x = 0; x < xImage.width(); ++x)
            dark += line[x] < 128;
    }
    return dark;
}

// The words of a PDF file with those less than 0.15 point apart on a line made one: where two
// columns' texts almost touch, whether pdftotext sees one word or two turns on the last digits
// of the glyphs' widths. Words with characters beyond the 16-bit range are left out: Qt's PDF
// writer gives them no text.
QList<Word> Joined(const QList<Word>& xWords) {
    QList<Word> joined;
    for (const Word& w : xWords) {
        if (std::any_of(w.text.begin(), w.text.end(), [](QChar c) { return c.isSurrogate(); }))
            continue;
        if (!joined.isEmpty()) {
            Word& last = joined.last();
            if (last.page == w.page && Near(last.box.top(), w.box.top(), 0.05) &&
                w.box.left() >= last.box.right() - 0.05 && w.box.left() - last.box.right() < 0.15) {
                last.box = last.box.united(w.box);
                last.text += w.text;
                continue;
            }
        }
        joined.append(w);
    }
    return joined;
}

// Every word of xOurs where it is in xTheirs (pdftotext's boxes, to 0.05 point), on the same
// pages of the same size.
void CompareWords(const QString& xTheirs, const QString& xOurs) {
    QString error;
    QSizeF theirPage, ourPage;
    const QList<Word> expected = Joined(PdfWords(xTheirs, theirPage, error));
    const QList<Word> words = Joined(PdfWords(xOurs, ourPage, error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(ourPage, theirPage);
    QVERIFY(expected.size() > 10);
    QCOMPARE(words.size(), expected.size());
    QCOMPARE(words.last().page, expected.last().page);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const Word& w = words[i];
        const Word& e = expected[i];
        const bool near = Near(w.box.left(), e.box.left(), 0.05) && Near(w.box.right(), e.box.right(), 0.05) &&
                          Near(w.box.top(), e.box.top(), 0.05) && Near(w.box.bottom(), e.box.bottom(), 0.05);
        if (w.page != e.page || w.text != e.text || !near)
            QFAIL(qPrintable(QStringLiteral("word %1: \"%2\" on page %3 at %4,%5..%6,%7; expected \"%8\" on "
                                            "page %9 at %10,%11..%12,%13")
                                 .arg(i)
                                 .arg(w.text)
                                 .arg(w.page)
                                 .arg(w.box.left())
                                 .arg(w.box.top())
                                 .arg(w.box.right())
                                 .arg(w.box.bottom())
                                 .arg(e.text)
                                 .arg(e.page)
                                 .arg(e.box.left())
                                 .arg(e.box.top())
                                 .arg(e.box.right())
                                 .arg(e.box.bottom())));
    }
}

// A device that takes xRoom bytes and then fails every write.
class FailingDevice : public QIODevice {
public:
    explicit FailingDevice(qint64 xRoom) : room_(xRoom) { open(QIODevice::WriteOnly); }
    qint64 written = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 xSize) override {
        if (written + xSize > room_)
            return -1;
        written += xSize;
        return xSize;
    }

private:
    qint64 room_;
};

} // namespace

class TestPdfCanvas : public QObject {
    Q_OBJECT

private slots:
    void sameReportAsThePdfWriter_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("a4");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("lastPage");      // of those printed from the first, 0 for all
        QTest::addColumn<QString>("extracted"); // besides the writer's words: what only ours gives as text
        const int portrait = platform::vbPRORPortrait;
        const int landscape = platform::vbPRORLandscape;
        QTest::newRow("customers") << "customers.pdb" << false << portrait << 0 << QString();
        QTest::newRow("inventory") << "inventory.pdb" << false << portrait << 0 << QString();
        QTest::newRow("large sample, first pages") << "large" << false << portrait << 3 << QString();
        QTest::newRow("40 columns") << "40" << false << portrait << 0 << QString();
        QTest::newRow("255 columns") << "255" << false << portrait << 0 << QString();
        QTest::newRow("marks and an emoji")
            << "marks" << false << portrait << 0 << QStringLiteral("\U0001F44D ok \U0001F44D ok");
        QTest::newRow("a value cut to its column") << "cut" << false << portrait << 0 << QString();
        QTest::newRow("customers, A4 landscape") << "customers.pdb" << true << landscape << 0 << QString();
    }
    // Every word at the same place (pdftotext's boxes, to 0.05 point), the same pages, and the same
    // fonts, embedded; ours are subsets.
    void sameReportAsThePdfWriter() {
        QFETCH(QString, source);
        QFETCH(bool, a4);
        QFETCH(int, orientation);
        QFETCH(int, lastPage);
        QFETCH(QString, extracted);
        PrintBench bench; // a fixed clock: the header's date and time are the same in both
        Source from;
        QVERIFY(OpenSource(source, from));
        Run run;
        run.paper = QPageSize(a4 ? QPageSize::A4 : QPageSize::Letter);
        run.orientation = orientation;
        run.fromPage = lastPage ? 1 : 0;
        run.toPage = lastPage;
        TempDir dir;
        const QString theirs = dir.Path(QStringLiteral("qt.pdf"));
        const QString ours = dir.Path(QStringLiteral("ours.pdf"));
        QVERIFY(PrintWithQt(theirs, from, run));
        Source again;
        QVERIFY(OpenSource(source, again));
        QVERIFY(PrintWithPdfCanvas(ours, again, run));

        CompareWords(theirs, ours);
        if (QTest::currentTestFailed())
            return;
        QString error;
        if (!extracted.isEmpty())
            QVERIFY2(PdfText(ours, error).contains(extracted), qPrintable(PdfText(ours, error)));
        QStringList theirFonts = Fonts(theirs, error);
        const QStringList ourFonts = Fonts(ours, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!ourFonts.isEmpty());
        // The writer embeds whole fonts where ours are subsets.
        theirFonts.replaceInStrings(QStringLiteral(" yes no"), QStringLiteral(" yes yes"));
        QCOMPARE(ourFonts, theirFonts);
    }

    void printerPdfAsThePrinterPaintsIt_data() {
        QTest::addColumn<bool>("a4");
        QTest::addColumn<int>("orientation");
        QTest::newRow("Letter, portrait") << false << int(platform::vbPRORPortrait);
        QTest::newRow("A4, landscape") << true << int(platform::vbPRORLandscape);
    }
    // A PDF file from the print dialog's printer, which our writer makes: its words where the
    // printer's own painting puts them, on its paper, orientation and margins.
    void printerPdfAsThePrinterPaintsIt() {
        QFETCH(bool, a4);
        QFETCH(int, orientation);
        PrintBench bench;
        Run run;
        run.paper = QPageSize(a4 ? QPageSize::A4 : QPageSize::Letter);
        run.orientation = orientation;
        TempDir dir;
        const QString theirs = dir.Path(QStringLiteral("painted.pdf"));
        const QString ours = dir.Path(QStringLiteral("written.pdf"));
        for (const QString& file : {theirs, ours}) {
            Source from;
            QVERIFY(OpenSource(QStringLiteral("customers.pdb"), from));
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            printer.setPageSize(run.paper);
            platform::QtPrinting::PreparePrinter(printer);
            if (file == theirs) {
                platform::PainterCanvas canvas(&printer);
                PrintOn(canvas, from, run);
            } else {
                platform::PrinterCanvas canvas(&printer);
                PrintOn(canvas, from, run);
            }
        }
        CompareWords(theirs, ours);
        if (QTest::currentTestFailed())
            return;
        QString error;
        const QStringList fonts = Fonts(ours, error);
        QCOMPARE(fonts, QStringList({QStringLiteral("LiberationSans yes yes"),
                                     QStringLiteral("LiberationSerif-Bold yes yes")}));
    }

    // The glyphs' outlines are in the file: a page full of text renders as the writer's does,
    // to a few pixels of the edges of letters.
    void rendersAsThePdfWriter_data() {
        QTest::addColumn<QString>("source");
        QTest::newRow("customers") << "customers.pdb";
        QTest::newRow("40 columns") << "40";
        QTest::newRow("marks and an emoji") << "marks";
    }
    void rendersAsThePdfWriter() {
        QFETCH(QString, source);
        PrintBench bench;
        TempDir dir;
        const QString theirs = dir.Path(QStringLiteral("qt.pdf"));
        const QString ours = dir.Path(QStringLiteral("ours.pdf"));
        Source from, again;
        QVERIFY(OpenSource(source, from) && OpenSource(source, again));
        QVERIFY(PrintWithQt(theirs, from, Run()));
        QVERIFY(PrintWithPdfCanvas(ours, again, Run()));
        QString error;
        const QImage expected = Rendered(theirs, 1, error);
        const QImage image = Rendered(ours, 1, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), expected.size());
        const int dark = DarkPixels(image);
        QVERIFY2(dark > DarkPixels(expected) * 9 / 10, qPrintable(QString::number(dark)));
        int differing = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                differing += std::abs(image.pixelColor(x, y).value() - expected.pixelColor(x, y).value()) > 96;
        QVERIFY2(differing <= dark / 50, qPrintable(QStringLiteral("%1 of %2").arg(differing).arg(dark)));
    }

    // A font without TrueType outlines (CFF) is drawn as filled outlines: seen, not embedded.
    void fontWithoutTrueTypeOutlines() {
        const platform::FontFace face(QStringLiteral("Nimbus Sans"), 24, false);
        if (face.FamilyName() != QLatin1String("Nimbus Sans") || !face.Raw().fontTable("glyf").isEmpty())
            QSKIP("no CFF font Nimbus Sans installed (fonts-urw-base35)");
        TempDir dir;
        const QString pdf = dir.Path(QStringLiteral("cff.pdf"));
        {
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::WriteOnly));
            platform::PdfCanvas canvas(&file, QPageSize(QPageSize::Letter), kTitle, kCreator);
            canvas.SetFontName(QStringLiteral("Nimbus Sans"));
            canvas.SetFontSize(24);
            canvas.Print(QStringLiteral("WWWWWWWWWW MMMMMMMMMM"));
            canvas.EndDoc();
        }
        QString error;
        QVERIFY(DarkPixels(Rendered(pdf, 1, error)) > 1000);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(Fonts(pdf, error), QStringList());
    }

    void failingDevice_data() {
        QTest::addColumn<int>("room"); // bytes the device takes; below 0 from the report's size
        QTest::addColumn<QString>("message");
        QTest::newRow("at the start") << 0 << "the document could not be begun";
        QTest::newRow("at the first page's end") << 200 << "a new page could not be begun";
        QTest::newRow("with the fonts") << -2000 << "the document could not be finished";
        QTest::newRow("at the last byte") << -1 << "the document could not be finished";
    }
    // The printer's error, and no other, whatever write fails; what was written is no document.
    void failingDevice() {
        QFETCH(int, room);
        QFETCH(QString, message);
        PrintBench bench;
        const auto grid = MakeGrid(8, 2000); // pages enough for some to be written before the last

        qint64 whole = 0;
        {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            platform::PdfCanvas canvas(&buffer, QPageSize(QPageSize::Letter), kTitle, kCreator);
            QVERIFY(printing::TableReport().PrintWithoutDialogs(canvas, kTitle, *grid, platform::vbPRORPortrait));
            QVERIFY(canvas.LastPageCount() > 20);
            whole = buffer.size();
        }
        FailingDevice device(room < 0 ? whole + room : room);
        platform::PdfCanvas canvas(&device, QPageSize(QPageSize::Letter), kTitle, kCreator);
        try {
            printing::TableReport().PrintWithoutDialogs(canvas, kTitle, *grid, platform::vbPRORPortrait);
            QFAIL("printed on a failing device");
        } catch (const platform::RuntimeError& e) {
            QCOMPARE(e.number, platform::errPrinter);
            QCOMPARE(e.description, QStringLiteral("Printer error: ") + message);
        }
        QVERIFY(!canvas.DocumentOpen());
        QVERIFY(device.written < whole);
    }

    // A report that fails midway leaves the file emptied, for its owner to throw away.
    void abortedDocumentLeavesNothing() {
        TempDir dir;
        const QString pdf = dir.Path(QStringLiteral("aborted.pdf"));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        platform::PdfCanvas canvas(&file, QPageSize(QPageSize::Letter), kTitle, kCreator);
        for (int page = 0; page < 3; ++page) {
            canvas.Print(QStringLiteral("page text"));
            canvas.NewPage();
        }
        canvas.KillDoc();
        file.close();
        QCOMPARE(QFileInfo(pdf).size(), 0);
    }
};

QTEST_MAIN(TestPdfCanvas)
#include "test_pdfCanvas.moc"
