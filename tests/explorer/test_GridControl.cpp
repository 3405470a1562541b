// The grid control the explorer and its find dialog work on: rows and fixed rows, appended
// rows, the current cell, scrolling, the three sort kinds and the date rule behind kind 3.
#include "platform/widgets/GridControl.h"
#include "platform/widgets/GridSort.h"
#include "support/DarkPalette.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPalette>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTest>

#include <algorithm>

#include <memory>

using platform::GridControl;

namespace {

// The literals are read as UTF-8, and the braces of a call become a list that a data row can hold
// as one QStringList.
QStringList Texts(std::initializer_list<const char*> xTexts) {
    QStringList texts;
    for (const char* text : xTexts)
        texts.append(QString::fromUtf8(text));
    return texts;
}

// A grid of one column: a header row, then one row per text with RowData 1, 2, 3, ...
void Fill(GridControl& xGrid, const QStringList& xTexts, int xFixedRows = 1) {
    // The steps build on each other. Dropping to zero rows empties the grid, so the header lands
    // in row 0 and the text at index i in grid row i + 1. The fixed rows are set only once there
    // are rows to fix.
    xGrid.SetRows(0);
    xGrid.SetCols(1);
    xGrid.AddItem(QStringLiteral("Header"));
    for (const QString& text : xTexts) {
        xGrid.AddItem(text);
        // Rows() - 1 is the row just appended, so its RowData is the text's place in xTexts
        // counted from 1. After a sort this number still tells where the row came from; the header
        // keeps 0.
        xGrid.SetRowData(xGrid.Rows() - 1, qint32(xGrid.Rows() - 1));
    }
    xGrid.SetFixedRows(xFixedRows);
    // A sort works on the current column, so the helper leaves that at the only one.
    xGrid.SetCol(0);
}

// Reads from grid row 1 down, whatever number of fixed rows was set: row 0 is the header that Fill
// puts first.
QStringList Column(const GridControl& xGrid) {
    QStringList texts;
    for (int r = 1; r < xGrid.Rows(); ++r)
        texts.append(xGrid.TextMatrix(r, 0));
    return texts;
}

// The RowData of the rows below the header, in their present order. After a sort of a grid made by
// Fill it reads as a permutation: 3, 1, 2 means that the third text now comes first.
QList<qint32> RowDatas(const GridControl& xGrid) {
    QList<qint32> data;
    for (int r = 1; r < xGrid.Rows(); ++r)
        data.append(xGrid.RowData(r));
    return data;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot of the same name, which then runs once per row. Each test builds its own grids, so none
// depends on the order of the others. Expected values use grid rows, where row 0 is the header;
// the view's model counts from the first row that is not fixed, so with one fixed row its index is
// one less.
class TestGridControl : public QObject {
    Q_OBJECT

private slots:
    // The grid paints its cells from texts laid out once; every pixel must be what Qt's own item
    // painting gives: alignments, cut texts with their ellipsis, right-to-left and combining
    // text, the selected and the current cell, alternate rows, with the focus or without, on a
    // light and a dark palette.
    void cellsPaintAsQtPaintsThem_data() {
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("focus");
        QTest::addColumn<bool>("dark");
        // Two styles, two palettes and two focus states give eight runs, each named after its
        // settings so that a failure tells which drawing differs.
        for (const char* style : {"Fusion", "Windows"})
            for (const bool dark : {false, true})
                for (const bool focus : {false, true})
                    QTest::newRow(QByteArray(style) + (focus ? ", focus" : ", no focus") +
                                  (dark ? ", dark" : ", light"))
                        << QString::fromLatin1(style) << focus << dark;
    }
    void cellsPaintAsQtPaintsThem() {
        QFETCH(QString, style);
        QFETCH(bool, focus);
        QFETCH(bool, dark);
        const QPalette before = QApplication::palette();
        if (dark)
            QApplication::setPalette(testsupport::DarkPalette());
        // setStyle does not take ownership, so the style is held here and declared before the
        // grid: locals go in reverse order, and the grid must be gone before its style is.
        std::unique_ptr<QStyle> ownStyle(QStyleFactory::create(style));
        if (!ownStyle)
            QSKIP("this Qt has no such style");
        GridControl grid;
        grid.setStyle(ownStyle.get());
        grid.resize(900, 420);
        grid.SetCols(5);
        grid.AddItem(QStringLiteral("Left\tCentre\tRight\tNarrow\tWide"));
        const QStringList rows{
            QStringLiteral("Ana\t12\t1,234.50\tBuenos Aires\tshort"),
            QStringLiteral("a much longer value than fits\tcentred and far too long to fit\tright and far too long to "
                           "fit\tS\u00E3o Paulo\t\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"),
            QStringLiteral("n\u0303o e\u0301\t\U0001F44D\U0001F3FD\t\u0645\u0631\u062D\u0628\u0627\tx\t"),
            QStringLiteral("\t\t\t\u00C5ngstr\u00F6m and more\tend"),
            QStringLiteral("ten\tchars\tof text\tin\tevery cell"),
        };
        // Five texts over twelve rows: the cycle is odd, so each text falls on both an even and an
        // odd row and is painted on both shades of the alternating rows. The first text, for one,
        // comes at i = 0, 5 and 10.
        for (int i = 0; i < 12; ++i)
            grid.AddItem(rows[i % rows.size()]);
        grid.AddItem(QStringLiteral("long\t") + QString(600, QChar(u'w')) + QStringLiteral("\tlong")); // painted by Qt
        grid.SetFixedRows(1);
        grid.SetColAlignment(1, platform::flexAlignCenterCenter);
        grid.SetColAlignment(2, platform::flexAlignRightCenter);
        // Widths are in twips, 15 to a pixel at 96 dpi: 700 gives about 47 pixels, too few for a
        // text such as Buenos Aires, and 2600 gives about 173.
        grid.SetColWidth(3, 700);
        grid.SetColWidth(4, 2600);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        if (focus) {
            QApplication::setActiveWindow(&grid);
            grid.setFocus(Qt::TabFocusReason);
            // The focus arrives through the event loop, so the check is repeated until it does; a
            // picture taken earlier would show the unfocused state.
            QTRY_VERIFY(grid.hasFocus());
        }
        // Grid row 2 holds the second text of the list, so the current cell is the centred one
        // that is too long to fit: the highlight and the ellipsis are compared in the same cell.
        grid.SetRow(2);
        grid.SetCol(1);
        QApplication::processEvents();
        const QImage ours = grid.viewport()->grab().toImage();
        QStyledItemDelegate qts;
        // The grid does not own a delegate set on it, so its own one can be taken off and put
        // back. The reference picture comes from the same grid in the same state, with only the
        // delegate changed, so a difference can come from nothing but the cell painting.
        QAbstractItemDelegate* own = grid.itemDelegate();
        grid.setItemDelegate(&qts);
        const QImage theirs = grid.viewport()->grab().toImage();
        // This must happen before the test ends: qts was declared after the grid and is destroyed
        // before it.
        grid.setItemDelegate(own);
        // The palette belongs to the whole application, and a failing QCOMPARE returns from the
        // function at once, so it is put back before the comparisons start.
        QApplication::setPalette(before);
        // Compared first because the loop below reads both pictures at the same coordinates.
        QCOMPARE(ours.size(), theirs.size());
        // Counting the pixels makes a failure report how many differ, which tells a shifted line
        // of text from a wholly different drawing.
        int differ = 0;
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x)
                differ += ours.pixel(x, y) != theirs.pixel(x, y) ? 1 : 0;
        QCOMPARE(differ, 0);
        // The same again, from the kept lines.
        QCOMPARE(grid.viewport()->grab().toImage(), ours);
    }

    // Rows' texts are kept together in shared blocks: rewriting cells many times (which lets the
    // old texts go), a text longer than a block, fewer rows and then more keep every cell's text.
    void textsSurviveRewritesAndFewerRows() {
        GridControl grid;
        grid.SetCols(3);
        QStringList expected;
        for (int r = 0; r < 500; ++r) {
            const QString row = QStringLiteral("r%1\tmiddle %1\tend").arg(r);
            grid.AddItem(row);
            expected.append(row);
        }
        const QString huge(100000, QChar(u'h'));
        // This is row 500, after the rows 0 to 499. Its last piece is empty, so the row ends in a
        // tab.
        grid.AddItem(huge + QStringLiteral("\tafter\t"));
        for (int i = 0; i < 400; ++i) // 400,000 characters written over one cell
            grid.SetTextMatrix(7, 1, QString(1000, QChar(u'a' + i % 26)));
        // The last pass has i = 399, and 399 % 26 is 9, so the cell must hold a thousand times the
        // letter j.
        QCOMPARE(grid.TextMatrix(7, 1), QString(1000, QChar(u'a' + 399 % 26)));
        QCOMPARE(grid.TextMatrix(500, 0), huge);
        QCOMPARE(grid.TextMatrix(500, 1), QStringLiteral("after"));
        // A sample of the untouched rows, 0, 37, 74 and so on to 481, each joined again with tabs
        // to compare it with the line it was appended from.
        for (int r = 0; r < 500; r += 37)
            if (r != 7)
                QCOMPARE(grid.TextMatrix(r, 0) + u'\t' + grid.TextMatrix(r, 1) + u'\t' + grid.TextMatrix(r, 2),
                         expected[r]);
        // Rows 0 to 9 stay and the long row goes with the others. The next row appended therefore
        // becomes row 10 and must show its own texts, not those of the old row 10.
        grid.SetRows(10);
        grid.AddItem(QStringLiteral("new\tlast\trow"));
        QCOMPARE(grid.Rows(), 11);
        QCOMPARE(grid.TextMatrix(9, 2), QStringLiteral("end"));
        QCOMPARE(grid.TextMatrix(7, 1), QString(1000, QChar(u'a' + 399 % 26)));
        QCOMPARE(grid.TextMatrix(10, 1), QStringLiteral("last"));
        grid.SetCols(2); // rows rebuilt with one cell fewer
        QCOMPARE(grid.TextMatrix(3, 1), QStringLiteral("middle 3"));
        // Column 2 no longer exists, and a read outside the grid gives the empty text.
        QCOMPARE(grid.TextMatrix(3, 2), QString());
    }

    // Rows of Latin-1 characters are kept a byte each, others in UTF-16: each kind reads back
    // whole beside the other, through rewrites that move every row to new blocks, and in a sort.
    void latin1AndWideRowsKeepTheirCharacters() {
        GridControl grid;
        grid.SetCols(2);
        const QStringList rows = {
            QStringLiteral("odd\tlatin"), // nine bytes: the wide row after it must not start on an odd byte
            QStringLiteral(u"\u03A9mega\t\u03C9ide"),
            QStringLiteral(u"\u00FF last of Latin-1\t\u00E9t\u00E9"),
            QStringLiteral(u"\u0100 first past it\tx"),
            QString(17, QLatin1Char('a')) + u'\t' + QString(33, QChar(u'\u00E9')), // past 16 units at a time
            QStringLiteral(u"\U0001F44D\U0001F3FD\t\u05EA\u05DC \u05D0\u05D1\u05D9\u05D1"),
            QStringLiteral("\t"),
            QString(40000, QChar(u'\u00E4')) + QStringLiteral("\tlong row of its own"),
        };
        for (const QString& row : rows)
            grid.AddItem(row);
        // Reads every cell in three ways that must agree: as a string from TextMatrix, and through
        // CellView turned into a string or appended to one. A failing QCOMPARE inside the lambda
        // leaves only the lambda; the failure is recorded and the test goes on.
        auto check = [&](const QStringList& xRows) {
            for (int r = 0; r < int(xRows.size()); ++r) {
                const QString whole = grid.TextMatrix(r, 0) + u'\t' + grid.TextMatrix(r, 1);
                QCOMPARE(whole, xRows[r]);
                for (int c = 0; c < 2; ++c) {
                    QCOMPARE(grid.CellView(r, c).toString(), grid.TextMatrix(r, c));
                    // The text starts with a character of its own, so the comparison also shows
                    // that AppendTo adds to the string and does not replace it.
                    QString appended = QStringLiteral(">");
                    grid.CellView(r, c).AppendTo(appended);
                    QCOMPARE(appended, u'>' + grid.TextMatrix(r, c));
                }
            }
        };
        check(rows);
        // 300 rewrites of one row, alternately wide and Latin-1, leave most of the blocks old
        // texts, which are let go by copying the live rows of both kinds into new blocks.
        QStringList now = rows;
        for (int i = 0; i < 300; ++i) {
            // An even i writes 999 characters that fit a byte each, an odd i 1000 that do not. The
            // last pass, i = 299, is odd, so the row ends up wide.
            const QString text = QString(999 + i % 2, QChar(i % 2 ? u'\u4E2D' : u'z'));
            grid.SetTextMatrix(2, 1, text);
            now[2] = grid.TextMatrix(2, 0) + u'\t' + text;
        }
        check(now);
        grid.SetCol(0);
        grid.Sort(platform::flexSortStringAscending);
        QStringList sorted = now; // the first row stays: a sort starts below it
        // Compares the first cells by their UTF-16 units. These differ in all the rows sorted, so
        // there is one right order although std::sort does not keep equal elements in place: the
        // empty key comes first, then the row of a's, and the emoji last.
        std::sort(sorted.begin() + 1, sorted.end(), [](const QString& xA, const QString& xB) {
            return xA.section(u'\t', 0, 0) < xB.section(u'\t', 0, 0);
        });
        check(sorted);
    }

    void addItemSplitsAtTabs_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("one piece per column") << "a\tb\tc" << Texts({"a", "b", "c"});
        QTest::newRow("fewer pieces leave empty cells") << "a" << Texts({"a", "", ""});
        QTest::newRow("extra pieces are dropped") << "a\tb\tc\td" << Texts({"a", "b", "c"});
        QTest::newRow("empty pieces") << "\t\t" << Texts({"", "", ""});
        QTest::newRow("blanks kept") << " a \tb\t" << Texts({" a ", "b", ""});
        // Lines longer than the eight units the scan compares at once: tabs on either side of
        // and at a block's edge, several in one block, and units whose bytes hold 9 (a tab's code).
        QTest::newRow("tab at the eighth unit") << "0123456\t89abcdef\tx" << Texts({"0123456", "89abcdef", "x"});
        QTest::newRow("tab at the ninth unit") << "01234567\t9abcdef\tx" << Texts({"01234567", "9abcdef", "x"});
        QTest::newRow("three tabs in one block, extra dropped") << "a\tb\tc\td\t0123456789" << Texts({"a", "b", "c"});
        // The first tab follows exactly two blocks of eight. The second piece has 17 characters,
        // two blocks and one over, so the tab that ends it is not found in a whole block counted
        // from the piece's start.
        QTest::newRow("tab in the tail after two blocks")
            << "0123456789abcdef\t0123456789abcdef0\tz" << Texts({"0123456789abcdef", "0123456789abcdef0", "z"});
        // U+0909 has a 9 in both its bytes, U+0900 in the high one, U+0109 and U+2409 in the low
        // one. Only a whole unit equal to 9 may split the line; a search by bytes would cut it in
        // the wrong places.
        QTest::newRow("units holding the byte 9")
            << QStringLiteral(u"\u0909\u0900\u0009\u0109abcdefgh\t\u2409")
            << QStringList{QStringLiteral(u"\u0909\u0900"), QStringLiteral(u"\u0109abcdefgh"),
                           QStringLiteral(u"\u2409")};
        // Forty characters are five blocks with nothing left over, so the scan has to stop at the
        // end of the line without having met a tab or a tail.
        QTest::newRow("long, no tab") << QString(40, QLatin1Char('x'))
                                      << QStringList{QString(40, QLatin1Char('x')), {}, {}};
    }

    void addItemSplitsAtTabs() {
        QFETCH(QString, item);
        QFETCH(QStringList, cells);
        GridControl grid;
        grid.SetCols(3);
        grid.AddItem(item);
        QCOMPARE(grid.Rows(), 1);
        for (int c = 0; c < 3; ++c)
            QCOMPARE(grid.TextMatrix(0, c), cells[c]);
        // A row that was given no RowData reads 0.
        QCOMPARE(grid.RowData(0), 0);
        // Each offset in the line, as the first of several columns: every place a scan block
        // can start or end.
        for (int shift = 1; shift <= 9; ++shift) {
            GridControl wide;
            wide.SetCols(4);
            // The item now starts at offset shift + 1, which runs from 2 to 10 and so meets every
            // position within a block of eight. The fourth column takes the dashes, so the item's
            // pieces must be the same as before, one column to the right.
            wide.AddItem(QString(shift, QLatin1Char('-')) + QLatin1Char('\t') + item);
            QCOMPARE(wide.TextMatrix(0, 0), QString(shift, QLatin1Char('-')));
            for (int c = 0; c < 3; ++c)
                QCOMPARE(wide.TextMatrix(0, c + 1), cells[c]);
        }
    }

    // Follows the current row through each change of the row counts: -1 stands for none, the first
    // row appended becomes current, and later ones do not move it.
    void currentRowFollowsRowsAndFixedRows() {
        GridControl grid;
        grid.SetCols(2);
        QCOMPARE(grid.Row(), -1); // no rows, no current row
        grid.AddItem(QStringLiteral("h1\th2"));
        QCOMPARE(grid.Row(), 0);
        grid.AddItem(QStringLiteral("a\tb"));
        grid.AddItem(QStringLiteral("c\td"));
        QCOMPARE(grid.Row(), 0);
        grid.SetFixedRows(1);
        QCOMPARE(grid.Row(), 1); // off the fixed row
        grid.SetRow(2);
        grid.SetRows(1);
        // The current row was 2 and is brought back into range. Only the fixed row is left, so it
        // ends on row 0 although SetFixedRows had moved it off there.
        QCOMPARE(grid.Row(), 0);
        QCOMPARE(grid.FixedRows(), 1);
        grid.SetRows(0);
        QCOMPARE(grid.Row(), -1);
        // The fixed rows cannot outnumber the rows, so their count falls to 0 as well; a caller
        // that fills the grid again has to set it again, as Fill does.
        QCOMPARE(grid.FixedRows(), 0);
        QCOMPARE(grid.TextMatrix(0, 0), QString());
    }

    // Rows and columns too high, and a negative column, are ignored without an error. The last two
    // checks show that a write outside neither changed the existing cell nor made the grid grow.
    void outOfRangeReadsEmptyAndWritesNothing() {
        GridControl grid;
        grid.SetCols(1);
        grid.AddItem(QStringLiteral("x"));
        grid.SetTextMatrix(5, 0, QStringLiteral("y"));
        grid.SetTextMatrix(0, 3, QStringLiteral("y"));
        grid.SetRowData(9, 4);
        QCOMPARE(grid.TextMatrix(5, 0), QString());
        QCOMPARE(grid.TextMatrix(0, -1), QString());
        QCOMPARE(grid.RowData(9), 0);
        QCOMPARE(grid.TextMatrix(0, 0), QStringLiteral("x"));
        QCOMPARE(grid.Rows(), 1);
    }

    void columnsKeepCellsWidthsAndAlignments() {
        GridControl grid;
        grid.SetCols(3);
        grid.AddItem(QStringLiteral("a\tb\tc"));
        grid.SetColWidth(1, 1300);
        grid.SetColAlignment(1, platform::flexAlignRightCenter);
        // Dropping the last column must leave the text, width and alignment of the columns before
        // it.
        grid.SetCols(2);
        QCOMPARE(grid.TextMatrix(0, 1), QStringLiteral("b"));
        QCOMPARE(grid.TextMatrix(0, 2), QString());
        QCOMPARE(grid.ColWidth(1), 1300);
        QCOMPARE(grid.ColAlignment(1), int(platform::flexAlignRightCenter));
        // A pixel is 15 twips at 96 dpi, and 1300 / 15 = 86.67 is rounded up to 87.
        QCOMPARE(grid.horizontalHeader()->sectionSize(1), 87); // 1300 twips at 96 dpi
    }

    void viewShowsRowsBelowTheFixedRow() {
        GridControl grid;
        Fill(grid, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        QCOMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Header"));
        // The vertical header gives the number of the grid row: the view's row 0 is grid row 1.
        QCOMPARE(grid.model()->headerData(0, Qt::Vertical).toInt(), 1);
        QCOMPARE(grid.model()->index(2, 0).data().toString(), QStringLiteral("c"));
        QVERIFY(!grid.horizontalHeader()->isHidden());

        grid.AddItem(QStringLiteral("d")); // appended rows reach the view without a further call
        // The view learns of appended rows a little later, so the count is tried again while
        // events run, where the checks above compare at once.
        QTRY_COMPARE(grid.model()->rowCount(), 4);

        GridControl bare;
        Fill(bare, {}, 0);
        QCOMPARE(bare.model()->rowCount(), 1); // the header row is an ordinary row when not fixed
        QVERIFY(bare.horizontalHeader()->isHidden());
    }

    // With one fixed row, grid row 2 is the model's row 1, and a write to grid row 0 shows up as
    // the column's header. Both are read back at once, with no wait for events.
    void editedCellReachesView() {
        GridControl grid;
        Fill(grid, {QStringLiteral("a"), QStringLiteral("b")});
        grid.SetTextMatrix(2, 0, QStringLiteral("changed"));
        grid.SetTextMatrix(0, 0, QStringLiteral("Title"));
        QCOMPARE(grid.model()->index(1, 0).data().toString(), QStringLiteral("changed"));
        QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Title"));
    }

    void selChangeOnlyForTheUsersMoves() {
        GridControl grid;
        Fill(grid, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // The spy is attached before the calls below, so a signal sent by SetRow or SetCol would
        // be counted; only the key press may add one.
        QSignalSpy spy(&grid, &GridControl::SelChange);
        grid.SetRow(2);
        grid.SetCol(0);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(grid.currentIndex().row(), 1); // grid row 2 is the view's second row
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(grid.Row(), 3);
        QCOMPARE(grid.RowSel(), 3);
    }

    void topRowScrolls() {
        GridControl grid;
        QStringList texts;
        for (int i = 1; i <= 200; ++i)
            texts.append(QString::number(i));
        Fill(grid, texts);
        // Small enough that the 200 rows do not fit, which leaves row 37 room to scroll up to the
        // top.
        grid.resize(200, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.TopRow(), 1);
        grid.SetRow(37);
        grid.SetTopRow(37);
        QCOMPARE(grid.TopRow(), 37);
        // TopRow counts grid rows and rowAt the view's, so the same row is 37 in one and 36 in the
        // other.
        QCOMPARE(grid.rowAt(0), 36);
        grid.SetLeftCol(0);
        QCOMPARE(grid.LeftCol(), 0);
    }

    void sortMovesRowsWithTheirData_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<qint32>>("order"); // RowData of the rows after sorting
        // Capitals have lower codes than small letters, so Banana comes first, then apple, banana
        // and cherry, which were the texts 3, 2, 4 and 1.
        QTest::newRow("text, by character code")
            << 7 << Texts({"cherry", "apple", "Banana", "banana"}) << QList<qint32>{3, 2, 4, 1};
        QTest::newRow("text, equal keys keep their order")
            << 7 << Texts({"b", "a", "b", "a"}) << QList<qint32>{2, 4, 1, 3};
        // By value -1.5, 5, 10, 12; sorted as text, 10 and 12 would come before 5.
        QTest::newRow("numeric") << 3 << Texts({"5", "12", "10", "-1.5"}) << QList<qint32>{4, 1, 3, 2};
        // The word and the empty text both count as 0, so they stand between -2 and 3, in the
        // order they had.
        QTest::newRow("numeric, non-numbers as 0") << 3 << Texts({"x", "3", "-2", ""}) << QList<qint32>{3, 1, 4, 2};
        // A date without a time counts as its midnight, so 2020-01-01 comes before noon of the
        // same day. The two ways of writing a date are compared by the moment they mean.
        QTest::newRow("numeric, dates in time order")
            << 3 << Texts({"2 Jan 2020", "31 Dec 2019", "1 Jan 2020 12:00:00", "2020-01-01"})
            << QList<qint32>{2, 4, 3, 1};
        QTest::newRow("generic, numbers first then text ignoring case")
            << 1 << Texts({"b", "10", "A", "9"}) << QList<qint32>{4, 2, 3, 1};
        QTest::newRow("unknown kind changes nothing") << 2 << Texts({"b", "a"}) << QList<qint32>{1, 2};
        // Different texts with equal keys share a place and keep their order.
        QTest::newRow("numeric, equal values written apart")
            << 3 << Texts({"2.0", "1", "2", "1.0", "02"}) << QList<qint32>{2, 4, 1, 3, 5};
        QTest::newRow("generic, letter case folded")
            << 1 << Texts({"b", "A", "a", "B", "1"}) << QList<qint32>{5, 2, 3, 1, 4};
        QTest::newRow("text, repeated values")
            << 7 << Texts({"y", "x", "y", "x", "y", "x"}) << QList<qint32>{2, 4, 6, 1, 3, 5};
    }

    void sortMovesRowsWithTheirData() {
        QFETCH(int, kind);
        QFETCH(QStringList, texts);
        QFETCH(QList<qint32>, order);
        GridControl grid;
        Fill(grid, texts);
        grid.Sort(kind);
        QCOMPARE(RowDatas(grid), order);
        QStringList expected;
        // Fill numbers the texts from 1, so RowData d belongs to texts[d - 1]. Comparing the texts
        // as well shows that a row's text and its number moved together.
        for (qint32 data : order)
            expected.append(texts[data - 1]);
        QCOMPARE(Column(grid), expected);
        QCOMPARE(grid.TextMatrix(0, 0), QStringLiteral("Header")); // the header row stays
        QCOMPARE(grid.model()->index(0, 0).data().toString(), expected.first());
    }

    // A row keeps the text it was appended from; a cell written later must leave the row's
    // other cells as they were, tabs inside it included.
    void cellWritesKeepTheRowsOtherCells_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("middle cell") << "a\tb\tc" << 1 << "changed" << Texts({"a", "changed", "c"});
        QTest::newRow("into a missing piece") << "a" << 2 << "z" << Texts({"a", "", "z"});
        // A tab written through SetTextMatrix belongs to the cell; only AddItem takes tabs as
        // separators.
        QTest::newRow("a tab inside the cell") << "a\tb\tc" << 0 << "x\ty" << Texts({"x\ty", "b", "c"});
        QTest::newRow("emptied") << "a\tb\tc" << 2 << "" << Texts({"a", "b", ""});
        // The fourth piece was dropped when the row was appended, and writing the last column must
        // not bring it back.
        QTest::newRow("past extra pieces") << "a\tb\tc\td" << 2 << "3" << Texts({"a", "b", "3"});
    }

    void cellWritesKeepTheRowsOtherCells() {
        QFETCH(QString, item);
        QFETCH(int, col);
        QFETCH(QString, text);
        QFETCH(QStringList, cells);
        GridControl grid;
        grid.SetCols(3);
        grid.AddItem(QStringLiteral("h1\th2\th3"));
        grid.AddItem(item);
        grid.AddItem(QStringLiteral("n1\tn2\tn3"));
        grid.SetTextMatrix(1, col, text);
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(grid.TextMatrix(1, c), cells[c]);
            // The row after the edited one was appended from a line of its own and must not notice
            // the write.
            QCOMPARE(grid.TextMatrix(2, c), QStringLiteral("n%1").arg(c + 1));
        }
        // A second write to another cell of the same row, and a sort, keep them too.
        grid.SetTextMatrix(1, (col + 1) % 3, QStringLiteral("again"));
        cells[(col + 1) % 3] = QStringLiteral("again");
        grid.SetFixedRows(1);
        grid.SetCol(0);
        grid.Sort(platform::flexSortStringAscending);
        // The sort may have put the edited row before or after the n1 row. None of the first cells
        // used here is n1, so this comparison finds it: a cell starting with x sorts after n1 and
        // ends in row 2, the others stay in row 1.
        const int row = grid.TextMatrix(1, 0) == cells[0] ? 1 : 2;
        for (int c = 0; c < 3; ++c)
            QCOMPARE(grid.TextMatrix(row, c), cells[c]);
        grid.SetCols(4); // a new column starts empty and the others stay
        QCOMPARE(grid.TextMatrix(row, 3), QString());
        QCOMPARE(grid.TextMatrix(row, 2), cells[2]);
    }

    void sortUsesTheCurrentColumn() {
        GridControl grid;
        grid.SetCols(2);
        grid.AddItem(QStringLiteral("Name\tQty"));
        grid.AddItem(QStringLiteral("a\t3"));
        grid.AddItem(QStringLiteral("b\t1"));
        grid.AddItem(QStringLiteral("c\t2"));
        grid.SetFixedRows(1);
        // The names are already in order, so a sort by column 0 would change nothing; by quantity
        // 1, 2, 3 the names must read b, c, a.
        grid.SetCol(1);
        grid.Sort(platform::flexSortNumericAscending);
        QCOMPARE(grid.TextMatrix(1, 0), QStringLiteral("b"));
        QCOMPARE(grid.TextMatrix(2, 0), QStringLiteral("c"));
        QCOMPARE(grid.TextMatrix(3, 0), QStringLiteral("a"));
    }

    // Values are days counted from 30 December 1899, with the time as a fraction of a day: 17
    // December 2026 is 46373, six o'clock adds 0.25, and the day before the start is -1.
    void readDate_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("C locale, date and time") << "C"
                                                 << "17 Dec 2026 14:05:00" << true << 46373.0 + (14 * 60 + 5) / 1440.0;
        QTest::newRow("ISO date") << "C"
                                  << "2026-12-17" << true << 46373.0;
        QTest::newRow("ISO date and time") << "C"
                                           << "2026-12-17T06:00:00" << true << 46373.25;
        // The locale decides the order of day and month, and the year 26 must be read as 2026.
        QTest::newRow("US order, two-digit year") << "en_US"
                                                  << "12/17/26" << true << 46373.0;
        QTest::newRow("US order with PM") << "en_US"
                                          << "12/17/2026 1:30:00 PM" << true << 46373.0 + 13.5 / 24;
        QTest::newRow("German order") << "de_DE"
                                      << "17.12.2026" << true << 46373.0;
        // A time without a date falls on day 0, so only its fraction is left: 6 / 24 = 0.25.
        QTest::newRow("time alone") << "C"
                                    << "06:00:00" << true << 0.25;
        QTest::newRow("before 1899") << "C"
                                     << "1899-12-29" << true << -1.0;
        // A day that does not exist is refused, not carried over into March.
        QTest::newRow("no such day") << "C"
                                     << "31 Feb 2020" << false << 0.0;
        QTest::newRow("hour out of range") << "C"
                                           << "2020-01-01 25:00:00" << false << 0.0;
        QTest::newRow("a word") << "C"
                                << "hello" << false << 0.0;
        // Must not pass as a date, so that a plain number keeps its value as a number.
        QTest::newRow("a plain number") << "C"
                                        << "12" << false << 0.0;
    }

    void readDate() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        double read = 0;
        QCOMPARE(platform::gridsort::ReadDate(text, QLocale(locale), read), ok);
        // After a refusal the value is not looked at, so the 0.0 in those rows of the table is
        // only a filler.
        if (ok)
            QCOMPARE(read, value);
    }

    // The text is read by the rules of the locale, with the C locale's form as a second chance.
    // Dates and times must be refused whole: reading only the leading 12 of 12:30 would give them
    // a false value.
    void readNumber_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("integer") << "en_US"
                                 << "-12" << true << -12.0;
        QTest::newRow("decimal point") << "en_US"
                                       << "3.25" << true << 3.25;
        QTest::newRow("decimal comma") << "de_DE"
                                       << "3,25" << true << 3.25;
        QTest::newRow("exponent") << "en_US"
                                  << "1.5E+07" << true << 1.5e7;
        // The comma groups digits here but is the decimal sign in the German rows, where 3,25
        // means three and a quarter.
        QTest::newRow("group separator") << "en_US"
                                         << "1,234" << true << 1234.0;
        QTest::newRow("German grouping") << "de_DE"
                                         << "1.234,5" << true << 1234.5;
        // A point groups digits in German, and 2.5 is no valid grouping, so the value comes from
        // reading it by the C locale's rules.
        QTest::newRow("C fallback") << "de_DE"
                                    << "2.5" << true << 2.5;
        QTest::newRow("blanks around") << "en_US"
                                       << "  7 " << true << 7.0;
        QTest::newRow("a time") << "en_US"
                                << "12:30" << false << 0.0;
        QTest::newRow("a date") << "en_US"
                                << "12/17/2026" << false << 0.0;
        QTest::newRow("a word") << "en_US"
                                << "True" << false << 0.0;
        QTest::newRow("a sign alone") << "en_US"
                                      << "-" << false << 0.0;
        QTest::newRow("empty") << "en_US"
                               << "" << false << 0.0;
    }

    void readNumber() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        double read = 0;
        QCOMPARE(platform::gridsort::ReadNumber(text, QLocale(locale), read), ok);
        if (ok)
            QCOMPARE(read, value);
    }
};

// Provides main with the QApplication that the widgets, styles and palettes above need, then runs
// the class's tests.
QTEST_MAIN(TestGridControl)
#include "test_GridControl.moc"
