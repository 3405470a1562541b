// libFuzzer target for the printed report: the input is a database file behind one byte of
// options. When the file opens, its records are read into rows by the print command's own row
// source and printed as its table report onto a canvas that draws nothing and checks what is
// drawn: every text and rule on the printable area of a PDF page, the page number in each page
// header the page's own, as many pages drawn as the report counts, and no error raised. Any
// breach aborts, so the fuzzer keeps the input.
// The first byte: bit 0 shares the width by the texts' widths (--fit), bit 1 prints across the
// paper, bit 2 takes A4 paper instead of Letter, bit 3 prints from page 2 on.
#include "RecordRows.h"
#include "pdb/modDB.h"
#include "platform/RuntimeError.h"
#include "platform/paint/CanvasBase.h"
#include "platform/paint/PainterCanvas.h"
#include "printing/TableReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

namespace {

// Rounding of the pen (kept as a float) allowed past an edge, in twips.
constexpr double kSlack = 0.5;

[[noreturn]] void Fault(const QString& xWhat) {
    std::fprintf(stderr, "fuzz_print: %s\n", qPrintable(xWhat));
    std::abort();
}

QString WorkPath() {
    static const QString folder =
        QFileInfo(QStringLiteral("/dev/shm")).isDir() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return QStringLiteral("%1/qm_fuzz_print_%2.pdb").arg(folder).arg(QCoreApplication::applicationPid());
}

// The page of a PDF the tool writes (its paper less the PDF margins), measured with the real
// fonts; each drawing is checked against it.
class CheckingCanvas : public platform::CanvasBase {
public:
    CheckingCanvas(const QPageSize& xPaper, int xFirstPage)
        : paper_(platform::PainterCanvas::PageTwips(xPaper)), firstPage_(xFirstPage) {
        const QMarginsF margins = platform::PainterCanvas::PdfMargins() * 20.0; // points to twips
        marginWidth_ = margins.left() + margins.right();
        marginHeight_ = margins.top() + margins.bottom();
    }
    int begun = 0;
    int ended = 0;
    int killed = 0;
    int pagesEnded = 0;

protected:
    QSizeF PaperTwips() const override { return paper_; }
    double PrintableTwips() const override { return double(Width()) - marginWidth_; }
    void BeginDocument() override { ++begun; }
    void DrawText(const platform::FontFace& xFace, double xX, double xY, const QString& xText) override {
        if (xText.isEmpty())
            return;
        const double width = xFace.Width(xText);
        if (xX < -kSlack || xX + width > PrintableWidth() + kSlack)
            Fault(QStringLiteral("page %1: \"%2\" drawn from x %3 to %4, off the printable width %5")
                      .arg(Page())
                      .arg(xText.left(40))
                      .arg(xX)
                      .arg(xX + width)
                      .arg(PrintableWidth()));
        if (xY < -kSlack || xY + xFace.LineHeight() > PrintableHeight() + kSlack)
            Fault(QStringLiteral("page %1: \"%2\" drawn from y %3 to %4, off the printable height %5")
                      .arg(Page())
                      .arg(xText.left(40))
                      .arg(xY)
                      .arg(xY + xFace.LineHeight())
                      .arg(PrintableHeight()));
        static const QString pageLabel = QStringLiteral("Page : ");
        if (xText.startsWith(pageLabel) && xText.mid(pageLabel.size()).toInt() != firstPage_ + Page() - 1)
            Fault(QStringLiteral("the header of page %1 of the run says \"%2\"").arg(Page()).arg(xText));
    }
    void DrawLine(double xX1, double xY1, double xX2, double xY2) override {
        for (const double x : {xX1, xX2})
            if (x < -kSlack || x > PrintableWidth() + kSlack)
                Fault(QStringLiteral("page %1: a rule reaches x %2, off the printable width %3")
                          .arg(Page())
                          .arg(x)
                          .arg(PrintableWidth()));
        for (const double y : {xY1, xY2})
            if (y < -kSlack || y > PrintableHeight() + kSlack)
                Fault(QStringLiteral("page %1: a rule reaches y %2, off the printable height %3")
                          .arg(Page())
                          .arg(y)
                          .arg(PrintableHeight()));
    }
    void EndPage() override { ++pagesEnded; }
    void EndDocument() override {
        ++pagesEnded;
        ++ended;
    }
    void AbortDocument() override { ++killed; }

private:
    double PrintableHeight() const { return double(Height()) - marginHeight_; }

    QSizeF paper_;
    int firstPage_;
    double marginWidth_ = 0;
    double marginHeight_ = 0;
};

// The records the reader gives, counted as the row source reads them: each up to the end.
int CountRecords(modDB::RecordReader& xReader) {
    qint16 first = 1;
    QString line;
    int count = 0;
    while (xReader.ReadRecordLine(first, line, QStringLiteral("\t")) != -1)
        ++count;
    return count;
}

// The grid as the report sees it, marking each row whose cells are read.
class MarkingGrid : public platform::IGridSource {
public:
    explicit MarkingGrid(const platform::IGridSource& xGrid) : grid_(xGrid), read_(size_t(xGrid.Rows()), false) {}
    int Rows() const override { return grid_.Rows(); }
    int Cols() const override { return grid_.Cols(); }
    int ColWidth(int xCol) const override { return grid_.ColWidth(xCol); }
    int ColAlignment(int xCol) const override { return grid_.ColAlignment(xCol); }
    QString TextMatrix(int xRow, int xCol) const override {
        if (xRow >= 0 && xRow < grid_.Rows())
            read_[size_t(xRow)] = true;
        return grid_.TextMatrix(xRow, xCol);
    }
    // The first row from 1 that was not read, or 0.
    int FirstUnread() const {
        for (size_t r = 1; r < read_.size(); ++r)
            if (!read_[r])
                return int(r);
        return 0;
    }

private:
    const platform::IGridSource& grid_;
    mutable std::vector<bool> read_;
};

} // namespace

// The system libraries behind the fonts keep allocations for the life of the process (as
// scripts/lsan.supp tells the sanitizer builds of the tests): not the report's leaks.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libdbus\nleak:libglib\n";
}

extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Fonts need a GUI application; the offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_print";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const bool fit = data[0] & 1;
    const int orientation = (data[0] & 2) ? platform::vbPRORLandscape : platform::vbPRORPortrait;
    const QPageSize paper((data[0] & 4) ? QPageSize::A4 : QPageSize::Letter);
    const int fromPage = (data[0] & 8) ? 2 : 1;
    {
        QFile f(WorkPath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    modDB::RecordReader reader;
    if (!reader.Open(WorkPath()) || reader.FieldCount() <= 0)
        return 0;
    if (const int read = CountRecords(reader); read != qMax(0, reader.RecordCount()))
        Fault(QStringLiteral("%1 records read of %2").arg(read).arg(reader.RecordCount()));
    const pdbtool::RecordRows rows(reader);

    CheckingCanvas canvas(paper, fromPage);
    modImpresionGRD::PrintOptions options;
    options.fromPage = fromPage;
    options.fitColumns = fit;
    modImpresionGRD::ReportLayout laid;
    options.layout = &laid;
    const MarkingGrid marking(rows);
    bool printed = false;
    try {
        printed =
            printing::TableReport().PrintWithoutDialogs(canvas, QStringLiteral("fuzz"), marking, orientation, options);
    } catch (const platform::RuntimeError& e) {
        Fault(QStringLiteral("the report raised %1: %2").arg(e.number).arg(e.description));
    } catch (const std::exception& e) {
        Fault(QStringLiteral("the report raised %1").arg(QString::fromLocal8Bit(e.what())));
    }

    if (!printed)
        Fault(QStringLiteral("the report was not printed"));
    if (laid.Filas != rows.Rows() - 1)
        Fault(QStringLiteral("the layout holds %1 rows of %2").arg(laid.Filas).arg(rows.Rows() - 1));
    const int expected = fromPage > laid.Paginas ? 0 : laid.Paginas - fromPage + 1;
    if (canvas.killed != 0 || canvas.begun != (expected > 0 ? 1 : 0) || canvas.ended != canvas.begun)
        Fault(QStringLiteral("documents: %1 begun, %2 ended, %3 thrown away")
                  .arg(canvas.begun)
                  .arg(canvas.ended)
                  .arg(canvas.killed));
    if (canvas.pagesEnded != expected || (expected > 0 && canvas.LastPageCount() != expected))
        Fault(QStringLiteral("%1 pages drawn (the canvas counts %2) of a report of %3 from page %4")
                  .arg(canvas.pagesEnded)
                  .arg(canvas.LastPageCount())
                  .arg(laid.Paginas)
                  .arg(fromPage));
    // Every record is printed when the report is printed whole (fitting reads every row anyway).
    if (!fit && fromPage == 1 && marking.FirstUnread() != 0)
        Fault(QStringLiteral("record %1 of %2 was not printed").arg(marking.FirstUnread()).arg(laid.Filas));
    return 0;
}
