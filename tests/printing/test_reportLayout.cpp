// The grid report's layout, read back as numbers from the recording canvas: the column scale and
// text size, lines per page and page breaks, cutting of cells, alignment codes, and the page
// header and footer.
#include "PrintTestSupport.h"

#include "platform/CommonDialog.h"
#include "platform/os/modMainHelpers.h"
#include "platform/paint/FontFace.h"
#include "printing/ReportSupport.h"
#include "printing/ReportText.h"
#include "printing/modImpresionGRD.h"
#include "support/ScriptedPrintDialogs.h"

#include <QTest>
#include <QTextBoundaryFinder>

using Text = platform::RecordingCanvas::Text;

namespace {

modImpresionGRD::ReportLayout gLayout; // of the last run

// Prints xGrid with the title "Title" and the given header and footer lines.
bool Print(const platform::IGridSource& xGrid, const QList<QPair<QString, int>>& xHeader = {},
           const QList<QPair<QString, int>>& xFooter = {}, const QString& xTitle = QStringLiteral("Title")) {
    clsColImpresionGrd header;
    clsColImpresionGrd footer;
    for (const auto& line : xHeader)
        header.Add(line.first, line.second);
    for (const auto& line : xFooter)
        footer.Add(line.first, line.second);
    platform::CommonDialog dialog;
    modImpresionGRD::PrintOptions options;
    options.layout = &gLayout;
    return modImpresionGRD::OutImpresion(xTitle, xGrid, dialog, header, footer, options);
}

double LineHeight(float xPoints) {
    return platform::FontFace(QStringLiteral("Arial"), xPoints, false).LineHeight();
}

// The y of the rule under the headings on page 1 (the third rule: two in the page header).
float BodyTop(const PrintBench& xBench) {
    return xBench.canvas.RulesOnPage(1).at(2).y1;
}

// Body cells of the report: the texts "r<row>c<col>", by page.
QList<Text> Cells(const PrintBench& xBench, int xPage) {
    QList<Text> cells;
    for (const Text& t : xBench.canvas.TextsOnPage(xPage)) {
        if (t.text.startsWith(u'r') && t.text.contains(u'c'))
            cells.append(t);
    }
    return cells;
}

} // namespace

class TestReportLayout : public QObject {
    Q_OBJECT

private slots:
    void columnScale_data() {
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<double>("anchoGrilla");
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("lefts");
        QTest::newRow("three columns of 1300") << QList<int>(3, 1300) << 4050.0 << 10 << QList<int>{0, 3847, 7693};
        QTest::newRow("ten columns") << QList<int>(10, 1300) << 13500.0 << 9
                                     << QList<int>{0, 1154, 2308, 3462, 4616, 5770, 6924, 8078, 9232, 10386};
        QTest::newRow("twelve columns") << QList<int>(12, 1300) << 16200.0 << 7
                                        << QList<int>{0,    962,  1923, 2885, 3847, 4808,
                                                      5770, 6732, 7693, 8655, 9617, 10578};
        // 12240 / 13606 = 0.8996: taken to two decimals first, 0.90, so 9 points and not 8.
        QList<int> widths(9, 1300);
        widths << 1406;
        QTest::newRow("q rounded to 0.90")
            << widths << 13606.0 << 9 << QList<int>{0, 1145, 2290, 3435, 4580, 5725, 6870, 8015, 9160, 10305};
    }
    void columnScale() {
        QFETCH(QList<int>, widths);
        QFETCH(double, anchoGrilla);
        QFETCH(int, size);
        QFETCH(QList<int>, lefts);
        PrintBench bench;
        auto grid = MakeGrid(int(widths.size()), 1);
        for (int c = 0; c < widths.size(); ++c)
            grid->SetColWidth(c, widths[c]);
        QVERIFY(Print(*grid));
        QCOMPARE(gLayout.AnchoUtil, 11540);
        QCOMPARE(gLayout.AnchoGrilla, anchoGrilla);
        QCOMPARE(int(gLayout.TamanoLetraDetalle), size);
        QCOMPARE(gLayout.PosicionColumna, lefts);
        for (int c = 0; c < widths.size(); ++c) {
            const Text* heading = bench.Find(QStringLiteral("H%1").arg(c));
            const Text* cell = bench.Find(QStringLiteral("r1c%1").arg(c));
            QVERIFY(heading && cell);
            QCOMPARE(heading->x, float(lefts[c]));
            QCOMPARE(cell->x, float(lefts[c]));
            QCOMPARE(heading->size, float(size));
            QCOMPARE(cell->size, float(size));
            QCOMPARE(heading->family, QStringLiteral("Liberation Sans")); // "Arial", metric-compatible
        }
    }

    // A grid more than ten times wider than the paper gives a text size of 0: it prints at 1 point.
    void sizeZeroPrintsAtOnePoint() {
        PrintBench bench;
        auto grid = MakeGrid(120, 2);
        QVERIFY(Print(*grid));
        QCOMPARE(int(gLayout.TamanoLetraDetalle), 0);
        QCOMPARE(bench.Find(QStringLiteral("H0"))->size, 1.0f);
        QCOMPARE(bench.Find(QStringLiteral("r2c119"))->size, 1.0f);
        QVERIFY(bench.Find(QStringLiteral("r2c119"))->width > 0);
    }

    // Right-aligned cells and headings end at their column's end, short of the next column by
    // the gap; centred ones are centred in the same room.
    void rightAlignedEnds() {
        PrintBench bench;
        auto grid = MakeGrid(3, 1, 1300, 7);
        QVERIFY(Print(*grid));
        const Text* cell = bench.Find(QStringLiteral("r1c0"));
        const Text* heading = bench.Find(QStringLiteral("H0"));
        QVERIFY(Near(cell->x + cell->width, 3704));
        QVERIFY(Near(heading->x + heading->width, 3704));
        grid->SetColAlignment(1, 4);
        bench.dialogs.answers = {platform::ScriptedPrintDialogs::Confirmed()};
        QVERIFY(Print(*grid));
        const Text* centred = bench.Find(QStringLiteral("r1c1"));
        QVERIFY(Near(centred->x, 3847 + (3704 - centred->width) / 2.0));
    }

    void linesPerPageFormula_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<float>("y0");
        QTest::addColumn<float>("h");
        QTest::addColumn<int>("lines");
        QTest::newRow("letter, y0 2500, h 230: 40.57") << 15840 << 2500.0f << 230.0f << 41;
        QTest::newRow("40.5 rounds to even") << 13950 << 2500.0f << 200.0f << 40;
        QTest::newRow("41.5 rounds to even") << 14250 << 2500.0f << 200.0f << 42;
        QTest::newRow("paper shorter than the header") << 1000 << 2500.0f << 230.0f << -2;
    }
    void linesPerPageFormula() {
        QFETCH(int, height);
        QFETCH(float, y0);
        QFETCH(float, h);
        QFETCH(int, lines);
        QCOMPARE(int(modImpresionGRD::LineasPorHoja(height, y0, h)), lines);
    }

    // Every page but the last carries lines per page - 1 rows; later pages start at y0 rounded.
    void pageBreaks() {
        PrintBench bench;
        auto grid = MakeGrid(3, 100);
        QVERIFY(Print(*grid));
        const float y0 = BodyTop(bench);
        const int lines = modImpresionGRD::LineasPorHoja(15840, y0, float(LineHeight(10)));
        QCOMPARE(lines, 42); // y0 is about 1933 with the real fonts
        const int perPage = lines - 1;
        const int pages = (100 + perPage - 1) / perPage;
        QCOMPARE(bench.canvas.pages, pages);
        int row = 1;
        for (int page = 1; page <= pages; ++page) {
            const QList<Text> cells = Cells(bench, page);
            const int rows = page < pages ? perPage : 100 - perPage * (pages - 1);
            QCOMPARE(int(cells.size()), rows * 3);
            QCOMPARE(cells.first().text, QStringLiteral("r%1c0").arg(row));
            const float top = page == 1 ? y0 : float(qRound(y0));
            QCOMPARE(cells.first().y, top);
            QVERIFY(Near(cells.at(3).y, top + LineHeight(10)));
            QCOMPARE(bench.Find(QStringLiteral("Page : %1").arg(page), page) != nullptr, true);
            QCOMPARE(bench.canvas.RulesOnPage(page).size(), page < pages ? 3 : 4); // the footer's on the last
            row += rows;
        }
        QCOMPARE(bench.Texts(pages).mid(bench.Texts(pages).size() - 1), QStringList{QString()});
        QCOMPARE(bench.canvas.ended, 1);
    }

    // A page range prints those pages only, each with its own number, header and headings, and
    // its own rows; the footer only when the range holds the report's last page.
    void pageRange_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("middle pages") << 2 << 3;
        QTest::newRow("one page") << 4 << 4;
        QTest::newRow("to the last page") << 3 << 5;
        QTest::newRow("past the last page") << 5 << 9;
    }
    void pageRange() {
        QFETCH(int, from);
        QFETCH(int, to);
        PrintBench bench;
        auto grid = MakeGrid(3, 200);
        const int perPage = 41; // 42 lines a page on Letter paper
        bench.dialogs.answers = {platform::ScriptedPrintDialogs::Confirmed()};
        bench.dialogs.answers[0].fromPage = from;
        bench.dialogs.answers[0].toPage = to;
        QVERIFY(Print(*grid, {}, {{QStringLiteral("End of Report"), 2}}));
        QCOMPARE(gLayout.Paginas, 5);
        const int last = qMin(to, 5);
        QCOMPARE(bench.canvas.pages, last - from + 1);
        for (int page = from; page <= last; ++page) {
            const int sheet = page - from + 1;
            QVERIFY(bench.Find(QStringLiteral("Page : %1").arg(page), sheet));
            QVERIFY(bench.Find(QStringLiteral("H2"), sheet));
            const QList<Text> cells = Cells(bench, sheet);
            QCOMPARE(cells.first().text, QStringLiteral("r%1c0").arg((page - 1) * perPage + 1));
            QCOMPARE(cells.last().text, QStringLiteral("r%1c2").arg(qMin(200, page * perPage)));
            QCOMPARE(cells.first().y, float(qRound(BodyTop(bench)))); // the body top of a later page
        }
        QCOMPARE(bench.Find(QStringLiteral("Page : %1").arg(from - 1)), nullptr);
        QCOMPARE(bench.Find(QStringLiteral("End of Report")) != nullptr, last == 5);
        QCOMPARE(bench.canvas.ended, 1);
    }

    // With lines per page of 1 or less every row starts a new page; page 1 has no rows.
    void oneLinePerPage_data() {
        QTest::addColumn<int>("height");
        QTest::newRow("lines per page 1") << 1700;
        QTest::newRow("lines per page -1") << 1000;
    }
    void oneLinePerPage() {
        QFETCH(int, height);
        PrintBench bench(QSizeF(12240, height));
        auto grid = MakeGrid(2, 3);
        QVERIFY(Print(*grid));
        QVERIFY2(modImpresionGRD::LineasPorHoja(height, BodyTop(bench), float(LineHeight(10))) <= 1,
                 qPrintable(QString::number(BodyTop(bench))));
        QCOMPARE(bench.canvas.pages, 4);
        QVERIFY(Cells(bench, 1).isEmpty());
        QVERIFY(bench.Find(QStringLiteral("H1"), 1));
        for (int page = 2; page <= 4; ++page)
            QCOMPARE(Cells(bench, page).size(), 2);
    }

    // Texts wider than their column lose whole characters from the end until they fit it, in
    // every column, the last included, and the headings too; a cut text is placed by its own
    // width, so a right-aligned one ends at its column's end and a centred one is centred.
    void cutCells_data() {
        QTest::addColumn<int>("alignment");
        QTest::newRow("left") << 1;
        QTest::newRow("centred") << 4;
        QTest::newRow("right") << 7;
        QTest::newRow("general") << 9;
    }
    void cutCells() {
        QFETCH(int, alignment);
        PrintBench bench;
        const QString wide = QStringLiteral("Extraordinarily long te\u0301xt that runs past its column");
        platform::TableGrid grid;
        grid.SetCols(3);
        for (int c = 0; c < 3; ++c) {
            grid.SetColWidth(c, 1300);
            grid.SetColAlignment(c, alignment);
        }
        grid.AddItem(wide + u'\t' + wide + u'\t' + wide);
        grid.AddItem(wide + u'\t' + wide + u'\t' + wide);
        QVERIFY(Print(grid));
        const platform::FontFace face(QStringLiteral("Arial"), 10, false);
        const QList<int> lefts{0, 3847, 7693};
        int seen = 0;
        for (const Text& t : bench.canvas.TextsOnPage(1)) {
            if (t.text.isEmpty() || !wide.startsWith(t.text) || t.y < 1000)
                continue; // the page header's texts
            const int c = t.x < 3847 ? 0 : t.x < 7693 ? 1 : 2;
            ++seen;
            QVERIFY2(t.text.size() < wide.size(), qPrintable(t.text));
            QVERIFY(t.width <= 3704);
            // The next whole character would not have fitted; no mark is left without its letter.
            const qsizetype next = t.text.size() + (wide[t.text.size() + 1] == QChar(0x301) ? 2 : 1);
            QVERIFY(face.Width(wide.left(next)) > 3704);
            QVERIFY(wide[t.text.size()] != QChar(0x301));
            const double left = lefts[c];
            const double expected = alignment == 7   ? left + 3704 - t.width
                                    : alignment == 4 ? left + (3704 - t.width) / 2
                                                     : left;
            QVERIFY2(Near(t.x, expected, 1), qPrintable(QStringLiteral("%1 at %2").arg(c).arg(t.x)));
        }
        QCOMPARE(seen, 6); // three headings and a row of three cells
    }

    // A text is cut after a whole character: for printable Latin-1 texts (whose every character
    // stands alone) as for texts with line breaks, controls and marks, the cut is the longest
    // start at a grapheme boundary that fits, and the width given with it is its own.
    void cutsAtCharacterBoundaries_data() {
        QTest::addColumn<QString>("text");
        QString latin1;
        for (char16_t u = 0x20; u <= 0xFF; ++u)
            if (u < 0x7F || u >= 0xA0)
                latin1 += QChar(u);
        QTest::newRow("printable Latin-1") << latin1;
        QTest::newRow("ASCII words") << QStringLiteral("Buenos Aires 15 Apr 2006 18:30:00");
        QTest::newRow("CR LF pairs") << QStringLiteral("ab\r\ncd\r\nef\r\ngh\r\nij\r\nkl");
        QTest::newRow("a soft hyphen and controls") << QStringLiteral("Ab\u00ADcd\u0085ef\u009Fgh");
        QTest::newRow("marks") << QStringLiteral("Sen\u0303or cafe\u0301 nin\u0303o");
    }
    void cutsAtCharacterBoundaries() {
        QFETCH(QString, text);
        platform::RecordingCanvas canvas;
        QList<qsizetype> ends;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
            ends.append(at);
        const double whole = canvas.TextWidth(text);
        for (double room = 1; room < whole + 200; room += 37) {
            qsizetype expected = 0;
            for (qsizetype end : ends)
                if (double(canvas.TextWidth(text.left(end))) <= room)
                    expected = end;
            float width = 0;
            const QString cut = modImpresionGRD::CutToWidth(canvas, text, room, &width);
            QVERIFY2(cut == text.left(expected), qPrintable(QStringLiteral("room %1: %2").arg(room).arg(cut)));
            if (width >= 0)
                QCOMPARE(width, canvas.TextWidth(cut));
        }
    }

    // A value far longer than its column is measured from a start its column could show, not
    // whole, and prints the same cut as a short one would: the longest start that fits, even past
    // characters of no width at the start.
    void longValuesCutBeforeMeasuring_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("ending");     // the printed text ends with it
        QTest::addColumn<int>("measuredAtMost"); // the longest text measured, in UTF-16 units
        const QString words = QStringLiteral("Lorem ipsum dolor sit amet ");
        QTest::newRow("65,535 characters")
            << words.repeated(65535 / int(words.size()) + 1).left(65535) << QString() << 1000;
        QTest::newRow("zero-width spaces before the words")
            << QString(2000, QChar(0x200B)) + QStringLiteral("Visible") << QStringLiteral("Visible") << 2007;
    }
    void longValuesCutBeforeMeasuring() {
        QFETCH(QString, value);
        QFETCH(QString, ending);
        QFETCH(int, measuredAtMost);
        // The canvas keeps the length of the longest text it was asked to measure.
        struct MeasuringCanvas : platform::RecordingCanvas {
            qsizetype longest = 0;
            float TextWidth(const QString& xText) override {
                longest = std::max(longest, xText.size());
                return RecordingCanvas::TextWidth(xText);
            }
        };
        PrintBench bench;
        MeasuringCanvas canvas;
        platform::App().printer = &canvas;
        platform::TableGrid grid;
        grid.SetCols(3);
        for (int c = 0; c < 3; ++c) {
            grid.SetColWidth(c, 1300);
            grid.SetColAlignment(c, 1);
        }
        grid.AddItem(QStringLiteral("A\tB\tC"));
        grid.AddItem(value + QStringLiteral("\tx\ty"));
        QVERIFY(Print(grid));
        const platform::FontFace face(QStringLiteral("Arial"), 10, false);
        const QList<Text> texts = canvas.TextsOnPage(1);
        const Text* cut = nullptr;
        for (const Text& t : texts)
            if (t.x < 3847 && t.y > 1000 && !t.text.isEmpty() && value.startsWith(t.text) &&
                t.text != QStringLiteral("A"))
                cut = &t;
        QVERIFY(cut);
        QVERIFY(cut->width <= 3704);
        QVERIFY(cut->text.endsWith(ending));
        if (cut->text.size() < value.size())
            QVERIFY(face.Width(value.left(cut->text.size() + 1)) > 3704);
        QVERIFY2(canvas.longest <= measuredAtMost, qPrintable(QString::number(canvas.longest)));
    }

    // Header and footer lines with codes outside 0-2 get no positioning: the pen stays where the
    // last drawing left it.
    void otherAlignmentCodes_data() {
        QTest::addColumn<int>("code");
        QTest::newRow("general, 9") << 9;
        QTest::newRow("negative") << -1;
        QTest::newRow("12") << 12;
    }
    void otherAlignmentCodes() {
        QFETCH(int, code);
        PrintBench bench;
        auto grid = MakeGrid(3, 2);
        QVERIFY(Print(*grid, {{QStringLiteral("Head odd"), code}},
                      {{QStringLiteral("Foot odd"), code}, {QStringLiteral("Foot odd 2"), code}}));
        const float ruleEnd = 11540 + 100;
        QCOMPARE(bench.Find(QStringLiteral("Head odd"))->x, 0.0f);
        QCOMPARE(bench.Find(QStringLiteral("Foot odd"))->x, ruleEnd);
        QCOMPARE(bench.Find(QStringLiteral("Foot odd 2"))->x, 0.0f);
    }

    // Header and footer lines by code 0, 1 and 2, and a title wider than the usable width.
    void headerAndFooterAlignment() {
        PrintBench bench;
        auto grid = MakeGrid(2, 1);
        const QString title = QString(60, u'W');
        QVERIFY(Print(*grid, {{QStringLiteral("right"), 0}, {QStringLiteral("left"), 1}, {QStringLiteral("centre"), 2}},
                      {{QStringLiteral("f right"), 0}, {QStringLiteral("f centre"), 2}}, title));
        for (const QString& text : {QStringLiteral("right"), QStringLiteral("f right")}) {
            const Text* t = bench.Find(text);
            QVERIFY(Near(t->x, 11540 - t->width));
        }
        QCOMPARE(bench.Find(QStringLiteral("left"))->x, 0.0f);
        for (const QString& text : {QStringLiteral("centre"), QStringLiteral("f centre")}) {
            const Text* t = bench.Find(text);
            QVERIFY(Near(t->x, (11540 - t->width) / 2));
            QCOMPARE(t->size, text.startsWith(u'f') ? float(gLayout.TamanoLetraDetalle) : 10.0f);
        }
        // The title is cut to the usable width and centred there, never pushed off the paper.
        QVERIFY(bench.Find(title) == nullptr);
        const QList<Text> texts = bench.canvas.TextsOnPage(1);
        const Text* t = nullptr;
        for (const Text& text : texts)
            if (text.text.startsWith(QStringLiteral("WWW")))
                t = &text;
        QVERIFY(t != nullptr);
        QVERIFY(title.startsWith(t->text));
        QVERIFY(t->x >= 0);
        QVERIFY(t->width <= 11540);
        QVERIFY(Near(t->x, (11540 - t->width) / 2));
    }

    // The page header: user, page, date and time lines, rules and empty lines, the title.
    void pageHeader() {
        PrintBench bench;
        auto grid = MakeGrid(2, 1);
        QVERIFY(Print(*grid, {}, {}, QStringLiteral("orders")));
        const QList<Text> texts = bench.canvas.TextsOnPage(1);
        const double arial = LineHeight(10);
        const QString user = printing::ProperCase(modMain::UserName());
        QCOMPARE(texts[0].text, user);
        QCOMPARE(texts[0].x, 0.0f);
        QCOMPARE(texts[0].y, 1.0f);
        QCOMPARE(texts[0].family, QStringLiteral("Liberation Serif"));
        QCOMPARE(texts[0].size, 16.0f);
        QVERIFY(texts[0].bold);
        const QStringList lines = {QStringLiteral("Page : 1"), QStringLiteral("Date : 03/09/2024 00:00:00"),
                                   QStringLiteral("Time : 17:45:30")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(texts[1 + i].text, lines[i]);
            QVERIFY(Near(texts[1 + i].x + texts[1 + i].width, 11540));
            QVERIFY(Near(texts[1 + i].y, 1 + i * arial));
            QCOMPARE(texts[1 + i].family, QStringLiteral("Liberation Sans"));
            QVERIFY(!texts[1 + i].bold);
        }
        QCOMPARE(texts[4].text, QString());
        const auto rules = bench.canvas.RulesOnPage(1);
        QVERIFY(Near(rules[0].y1, 1 + 4 * arial));
        QCOMPARE(rules[0].x1, 0.0f);
        QCOMPARE(rules[0].x2, 11640.0f);
        QCOMPARE(rules[0].y2, rules[0].y1);
        QCOMPARE(texts[5].text, QString());
        QCOMPARE(texts[6].text, QStringLiteral("orders"));
        QVERIFY(Near(texts[6].y, rules[0].y1 + arial));
        QCOMPARE(texts[6].size, 14.0f);
        QVERIFY(texts[6].bold);
        QCOMPARE(texts[7].text, QString());
        QVERIFY(
            Near(rules[1].y1,
                 texts[6].y + platform::FontFace(QStringLiteral("Times New Roman"), 14, true).LineHeight() + arial));
    }

    void properCase_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("proper");
        QTest::newRow("login") << "jsmith"
                               << "Jsmith";
        QTest::newRow("two words") << "ANA maría"
                                   << "Ana María";
        QTest::newRow("hyphen and apostrophe") << "jean-luc o'brien"
                                               << "Jean-luc O'brien";
        QTest::newRow("empty") << ""
                               << "";
    }
    void properCase() {
        QFETCH(QString, name);
        QFETCH(QString, proper);
        QCOMPARE(printing::ProperCase(name), proper);
    }
};

QTEST_MAIN(TestReportLayout)
#include "test_reportLayout.moc"
