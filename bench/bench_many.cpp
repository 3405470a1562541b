// The explorer's commands on many records, on the 65,535-record sample in a shown window: copy
// of every row (clipboard text and HTML table) and the sort of the view by a heading (a text
// by the locale's collation, a date, a number). Each beside its floor, which starts from the
// grid's rows already in memory as the window does: the copy forms the same text and table
// as UTF-8 strings; the sort reads each cell's key once (ICU's collation key for the text,
// as the program's collator uses), sorts stably and moves the rows. The floor's order is
// checked against the window's, row by row. Process CPU time, medians of the repetitions.
#include "FloorGrid.h"
#include "FloorRatio.h"

#include "explorer/frmMantenimiento.h"
#include "fixtures/FloorText.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/widgets/GridControl.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeData>
#include <QTemporaryDir>

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace {

const QString kSample = QStringLiteral(QM_LARGE_SAMPLE);

class YesBox : public platform::IMessageBox {
public:
    int Show(const QString&, const QString&, int xButtons, int) override {
        return xButtons == platform::vbYesNo ? platform::vbYes : platform::vbOK;
    }
};

// The sample open in a shown explorer window, and the floor's rows of the same grid.
struct Setup {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("large.pdb"));
    std::unique_ptr<frmMantenimiento> window;
    FloorText table;
    benchfloor::FloorRows rows;
    std::string names;

    Setup() {
        if (!QFile::copy(kSample, path))
            qFatal("cannot copy %s", qPrintable(kSample));
        window = std::make_unique<frmMantenimiento>();
        window->resize(1000, 700);
        window->show();
        window->OpenPDB(path);
        QCoreApplication::processEvents();
        if (window->grdPDB->Rows() != 65536)
            qFatal("the sample did not open with 65,535 records");
        if (!table.ReadFile(path.toStdString()))
            qFatal("the floor does not read the sample");
        rows = benchfloor::GridRows(table, FloorText::FormsOf(QLocale()));
        names = table.NamesLine('\t', false);
    }
};

std::unique_ptr<Setup> gSetup;

Setup& Shared() {
    if (!gSetup)
        gSetup = std::make_unique<Setup>();
    return *gSetup;
}

void AppendEscaped(std::string& xOut, std::string_view xText) {
    for (const char c : xText) {
        switch (c) {
        case '&':
            xOut += "&amp;";
            break;
        case '<':
            xOut += "&lt;";
            break;
        case '>':
            xOut += "&gt;";
            break;
        case '"':
            xOut += "&quot;";
            break;
        default:
            xOut += c;
        }
    }
}

// The floor of the copy: the names line and every row as tab-separated lines, and the same as
// an HTML table.
std::size_t FloorCopy(const Setup& xSetup) {
    const std::size_t cols = xSetup.table.Fields().size();
    std::string text;
    std::string html = "<html><head><meta charset=\"utf-8\"></head><body><table>\n<tr>";
    text.reserve(8u << 20);
    html.reserve(16u << 20);
    text += xSetup.names;
    text += '\n';
    for (const auto& field : xSetup.table.Fields()) {
        html += "<th>";
        AppendEscaped(html, field.name);
        html += "</th>";
    }
    html += "</tr>\n";
    for (std::size_t r = 0; r < xSetup.rows.lines.size(); ++r) {
        const std::string& line = xSetup.rows.lines[r];
        text += line;
        text += '\n';
        html += "<tr>";
        std::size_t start = 0;
        for (std::size_t c = 0; c < cols; ++c) {
            const std::size_t end = xSetup.rows.ends[r * cols + c];
            html += "<td>";
            AppendEscaped(html, std::string_view(line).substr(start, end - start));
            html += "</td>";
            start = end + 1;
        }
        html += "</tr>\n";
    }
    html += "</table></body></html>\n";
    benchmark::DoNotOptimize(text.data());
    benchmark::DoNotOptimize(html.data());
    return text.size() + html.size();
}

void BM_CopyAllRows(benchmark::State& state) {
    benchfloor::RatioTimer timer(state);
    Setup& s = Shared();
    for (auto _ : state) {
        s.window->grdPDB->selectAll();
        timer.Ours([&] { s.window->tlbOpciones_ButtonClick(QStringLiteral("Copiar")); });
        const QString copied = QGuiApplication::clipboard()->mimeData()->text();
        if (copied.count(u'\n') != 65536)
            state.SkipWithError("the copy does not hold every row");
        timer.Floor([&] { FloorCopy(s); });
    }
}

std::string_view Cell(const Setup& xSetup, std::size_t xRow, std::size_t xCol) {
    const std::size_t cols = xSetup.table.Fields().size();
    const std::size_t end = xSetup.rows.ends[xRow * cols + xCol];
    const std::size_t start = xCol == 0 ? 0 : xSetup.rows.ends[xRow * cols + xCol - 1] + 1;
    return std::string_view(xSetup.rows.lines[xRow]).substr(start, end - start);
}

// A date as the grid shows it in en_US (month/day/year, then h:mm:ss and AM or PM) as one
// number that orders as the date does.
std::optional<double> DateKey(std::string_view xText) {
    long long parts[6] = {};
    int n = 0;
    const char* p = xText.data();
    const char* end = p + xText.size();
    while (p < end && n < 6) {
        while (p < end && (*p < '0' || *p > '9'))
            ++p;
        if (p == end)
            break;
        p = std::from_chars(p, end, parts[n++]).ptr;
    }
    if (n < 3)
        return std::nullopt;
    long long hour = parts[3] % 12;
    if (xText.find("PM") != std::string_view::npos)
        hour += 12;
    return double(((((parts[2] * 13 + parts[0]) * 32 + parts[1]) * 24 + hour) * 60 + parts[4]) * 60 + parts[5]);
}

std::optional<double> NumberKey(std::string_view xText) {
    double value = 0;
    const auto [ptr, ec] = std::from_chars(xText.data(), xText.data() + xText.size(), value);
    if (ec != std::errc() || ptr != xText.data() + xText.size())
        return std::nullopt;
    return value;
}

// The floor of the heading sort: each cell's key once, a stable sort, the rows moved.
std::vector<std::uint32_t> FloorSort(Setup& xSetup, std::size_t xCol, bool xDescending, UCollator* xCollator) {
    const std::size_t n = xSetup.rows.lines.size();
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    const std::uint8_t type = xSetup.table.Fields()[xCol].type;
    auto sort = [&](auto xLess) {
        if (xDescending)
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return xLess(b, a); });
        else
            std::stable_sort(order.begin(), order.end(), xLess);
    };
    if (type == 1 || type == 4) { // String, Boolean: the collation key
        std::vector<std::string> keys(n);
        std::vector<UChar> wide;
        for (std::size_t r = 0; r < n; ++r) {
            const std::string_view cell = Cell(xSetup, r, xCol);
            wide.resize(cell.size() + 1);
            int32_t length = 0;
            UErrorCode status = U_ZERO_ERROR;
            u_strFromUTF8(wide.data(), int32_t(wide.size()), &length, cell.data(), int32_t(cell.size()), &status);
            std::string& key = keys[r];
            key.resize(cell.size() * 4 + 16);
            int32_t size = ucol_getSortKey(xCollator, wide.data(), length, reinterpret_cast<uint8_t*>(key.data()),
                                           int32_t(key.size()));
            if (size > int32_t(key.size())) {
                key.resize(std::size_t(size));
                size = ucol_getSortKey(xCollator, wide.data(), length, reinterpret_cast<uint8_t*>(key.data()), size);
            }
            key.resize(std::size_t(size));
        }
        sort([&](int a, int b) { return keys[std::size_t(a)] < keys[std::size_t(b)]; });
    } else {
        std::vector<std::optional<double>> keys(n);
        for (std::size_t r = 0; r < n; ++r)
            keys[r] = type == 2 ? DateKey(Cell(xSetup, r, xCol)) : NumberKey(Cell(xSetup, r, xCol));
        sort([&](int a, int b) { return keys[std::size_t(a)] < keys[std::size_t(b)]; });
    }
    // The rows move whole, as the grid's do.
    const std::size_t cols = xSetup.table.Fields().size();
    benchfloor::FloorRows moved;
    moved.lines.resize(n);
    moved.ends.resize(xSetup.rows.ends.size());
    moved.ids.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t from = std::size_t(order[i]);
        moved.lines[i] = std::move(xSetup.rows.lines[from]);
        std::copy_n(xSetup.rows.ends.begin() + std::ptrdiff_t(from * cols), cols,
                    moved.ends.begin() + std::ptrdiff_t(i * cols));
        moved.ids[i] = xSetup.rows.ids[from];
    }
    xSetup.rows = std::move(moved);
    return xSetup.rows.ids;
}

void BM_HeadingSort(benchmark::State& state) {
    benchfloor::RatioTimer timer(state);
    Setup& s = Shared();
    const int col = int(state.range(0));
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("en_US", &status);
    for (auto _ : state) {
        timer.Ours([&] { s.window->SortViewBy(col); });
        const bool descending = s.window->ViewSortDescending();
        std::vector<std::uint32_t> ids;
        timer.Floor([&] { ids = FloorSort(s, std::size_t(col), descending, collator); });
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (quint32(s.window->grdPDB->RowData(int(i) + 1)) != ids[i]) {
                state.SkipWithError("the floor's order is not the window's");
                break;
            }
    }
    ucol_close(collator);
}

void Options(benchmark::internal::Benchmark* xBench) {
    benchfloor::Repeated(xBench);
}

BENCHMARK(BM_CopyAllRows)->Apply(Options);
// Name (String), Birth date (Date), Points (Long).
BENCHMARK(BM_HeadingSort)->Arg(0)->Arg(2)->Arg(6)->Apply(Options);

} // namespace

int main(int argc, char** argv) {
    benchfloor::SteadyHeap();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!QFileInfo(kSample).isFile())
        qFatal("missing %s: build the large_sample target", qPrintable(kSample));
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    YesBox box;
    platform::App().messageBox = &box;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gSetup.reset();
    return 0;
}
