// The find dialog on a records grid: the sort before each search, the row test of every mode
// and field class, misses, rows past 32,767, the keys, and the clip with its reader.
#include "explorer/frmBuscarRegistro.h"

#include "fixtures/PdbFixture.h"
#include "fixtures/TempDir.h"
#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/widgets/AviClip.h"
#include "platform/widgets/GridControl.h"
#include "platform/widgets/ToolbarControl.h"
#include "support/ModalDialogs.h"
#include "support/ScriptedMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <memory>

namespace {

// Field classes by column: 0 String, 1 Int, 2 Date, 3 Boolean, 4 Single.
QString MakeTable(const TempDir& xDir) {
    // Builds the table whose field types the dialog looks up. No record is added, because the rows
    // to search come from the grid that FillGrid fills.
    PdbFixture fixture;
    fixture.AddField(QStringLiteral("Name"), PdbFixture::String)
        .AddField(QStringLiteral("Qty"), PdbFixture::Int)
        .AddField(QStringLiteral("When"), PdbFixture::Date)
        .AddField(QStringLiteral("Ok"), PdbFixture::Boolean)
        .AddField(QStringLiteral("Ratio"), PdbFixture::Single);
    const QString path = xDir.Path(QStringLiteral("find.pdb"));
    // Drops the four characters of ".pdb", so ".../find.pdb" is handed back as ".../find", the
    // form in which the tests pass the table to Parametros. An empty string reports a failed save,
    // and initTestCase stops on it.
    return fixture.Save(path) ? path.chopped(4) : QString();
}

// A grid shaped like the explorer's: a header row and one row per cell text in column xCol,
// each row carrying 100 + its first position as RowData.
void FillGrid(platform::GridControl& xGrid, int xCol, const QStringList& xCells) {
    // Starts from no rows at all, so the header added below becomes row 0 and the first cell text
    // becomes row 1.
    xGrid.SetRows(0);
    xGrid.SetCols(5);
    xGrid.AddItem(QStringLiteral("Name\tQty\tWhen\tOk\tRatio"));
    for (int i = 0; i < xCells.size(); ++i) {
        // Five empty cells of which one is filled, so "x" in column 2 is added as "\t\tx\t\t" and
        // the other columns stay blank.
        QStringList row(5);
        row[xCol] = xCells[i];
        xGrid.AddItem(row.join(QLatin1Char('\t')));
        // The tag belongs to the row, not to its place. In the list cherry, apple, banana the last
        // one carries 102, and must still carry it once a sort has moved it to row 2.
        xGrid.SetRowData(xGrid.Rows() - 1, 100 + i);
    }
    // A grid without data rows skips this call, so the header-only test runs with whatever
    // fixed-row count the grid already has.
    if (xGrid.Rows() > 1)
        xGrid.SetFixedRows(1);
}

// Reads from row 1 to leave out the header, so the result compares directly with a list of
// expected cells in sorted order.
QStringList Column(const platform::GridControl& xGrid, int xCol) {
    QStringList cells;
    for (int r = 1; r < xGrid.Rows(); ++r)
        cells.append(xGrid.TextMatrix(r, xCol));
    return cells;
}

// A tiny uncompressed 24-bit AVI: xFrames frames of 2 x 2 pixels.
QByteArray TinyAvi(int xFrames) {
    // All the helpers below append to this one buffer, so the order of the calls is the order of
    // the bytes in the file. Sizes are not known in advance: open writes a 0 in their place and
    // patch fills it in later.
    QByteArray out;
    const auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    const auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    // Takes the offset of a size field and stores the number of bytes that follow it up to the
    // present end. For "avih", 14 values of 4 bytes give 56. It must run when the chunk's content
    // is complete and before a sibling is opened, and inner chunks must be patched before outer
    // ones.
    const auto patch = [&](qsizetype at) {
        char b[4];
        qToLittleEndian(quint32(out.size() - at - 4), b);
        out.replace(at, 4, b, 4);
    };
    // Returns the offset of the size field for the later call of patch. The list type is written
    // after that field, so it counts towards the size, as RIFF requires. Plain chunks pass nullptr
    // and get no type.
    const auto open = [&](const char* id, const char* type) {
        out.append(id, 4);
        const qsizetype at = out.size();
        u32(0);
        if (type)
            out.append(type, 4);
        return at;
    };
    const qsizetype riff = open("RIFF", "AVI ");
    const qsizetype hdrl = open("LIST", "hdrl");
    const qsizetype avih = open("avih", nullptr);
    // Main AVI header. The first value is the time per frame in microseconds, and 50000 gives the
    // 50 ms that readerRejectsBrokenClips expects. The frame count, one stream, a 16-byte frame
    // and the 2 x 2 size follow in their fixed places.
    for (quint32 v : {50000u, 0u, 0u, 0u, quint32(xFrames), 0u, 1u, 16u, 2u, 2u, 0u, 0u, 0u, 0u})
        u32(v);
    patch(avih);
    const qsizetype strl = open("LIST", "strl");
    const qsizetype strh = open("strh", nullptr);
    out.append("vidsDIB ", 8);
    // The fourth and fifth values are scale and rate: 20 / 1 is 20 frames per second, the same 50
    // ms as in the main header.
    for (int i = 0; i < 10; ++i)
        u32(i == 3 ? 1 : (i == 4 ? 20 : 0));
    for (int i = 0; i < 4; ++i)
        u16(0);
    patch(strh);
    const qsizetype strf = open("strf", nullptr);
    // Bitmap header of 40 bytes: width 2, height 2, one plane, 24 bits, then zeros, the first of
    // which means uncompressed. The positive height means that rows are stored from the bottom up.
    // The broken clips below patch fields by their offset in this block.
    u32(40);
    u32(2);
    u32(2);
    u16(1);
    u16(24);
    for (int i = 0; i < 6; ++i)
        u32(0);
    patch(strf);
    patch(strl);
    patch(hdrl);
    const qsizetype movi = open("LIST", "movi");
    // Each frame is a chunk with 8 bytes of id and size and 16 bytes of pixels.
    for (int f = 0; f < xFrames; ++f) {
        const qsizetype chunk = open("00db", nullptr);
        // Two rows of two BGR pixels, each row padded to 8 bytes.
        for (int row = 0; row < 2; ++row) {
            // Three bytes per pixel make 6 per row, and two zeros pad them to 8. The first pixel
            // has blue f * 40, so frames can be told apart: frame 2 has blue 80. The second pixel
            // is green.
            for (int byte : {f * 40, 0, 255, 0, 255, 0, 0, 0})
                out.append(char(byte));
        }
        patch(chunk);
    }
    // The list of frames is closed before the file's outer chunk, whose size must cover it.
    patch(movi);
    patch(riff);
    return out;
}

} // namespace

// Drives the dialog through its public widgets and ButtonClick, and in the key test through key
// events. Message boxes go to box_, which records their text, so a test can check both that a box
// was shown and that none was.
class TestFrmBuscarRegistro : public QObject {
    Q_OBJECT

private slots:
    // The box is installed once for the whole application. The table is also written once and
    // shared, which works because the tests sort the grid and do not write to the file.
    void initTestCase() {
        platform::App().messageBox = &box_;
        QVERIFY(dir_.IsValid());
        pdb_ = MakeTable(dir_);
        QVERIFY(!pdb_.isEmpty());
    }
    // QtTest calls this before each test function and each data row, so a count of box calls
    // covers that row alone.
    void init() {
        box_.calls.clear();
        box_.answers.clear();
    }

    // The list of columns comes from the grid's header row, in column order, so an index in the
    // list is also the grid column. Indice is 0 until a search has matched.
    void loadListsColumnHeaders() {
        platform::GridControl grid;
        FillGrid(grid, 0, {QStringLiteral("a")});
        frmBuscarRegistro dialog;
        dialog.Parametros(&grid, pdb_);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Find"));
        QCOMPARE(dialog.Cmb_Columnas->count(), 5);
        QCOMPARE(dialog.Cmb_Columnas->itemText(2), QStringLiteral("When"));
        QCOMPARE(dialog.Cmb_Columnas->currentIndex(), 0);
        QCOMPARE(dialog.Indice(), 0);
        QCOMPARE(dialog.Chk_Completa->isChecked(), false);
        QCOMPARE(dialog.Chk_MayMin->isChecked(), false);
        QCOMPARE(dialog.Anm_Buscar->isVisible(), false);
    }

    // Columns of the table: with both boxes clear, a cell matches when it is at or after the
    // search text. Case-sensitive asks for a beginning in text columns and for equality in number
    // and date columns. Exact compares the whole cell.
    void find_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("found"); // the cell of the matching row; empty for a miss
        QTest::addColumn<QStringList>("sorted");
        const QStringList fruit{QStringLiteral("cherry"), QStringLiteral("apple"), QStringLiteral("banana")};
        const QStringList fruitSorted{QStringLiteral("apple"), QStringLiteral("banana"), QStringLiteral("cherry")};
        // Both sides are upper-cased: "APPLE" is before "B" and "BANANA" is not, so the first
        // match in sorted order is banana.
        QTest::newRow("b at or after") << 0 << fruit << "b" << false << false << "banana" << fruitSorted;
        QTest::newRow("B begins, case-sensitive") << 0 << fruit << "B" << false << true << "" << fruitSorted;
        QTest::newRow("ban begins") << 0 << fruit << "ban" << false << true << "banana" << fruitSorted;
        QTest::newRow("exact any case") << 0 << fruit << "BANANA" << true << false << "banana" << fruitSorted;
        QTest::newRow("exact, case-sensitive, wrong case")
            << 0 << fruit << "BANANA" << true << true << "" << fruitSorted;
        QTest::newRow("exact, case-sensitive") << 0 << fruit << "banana" << true << true << "banana" << fruitSorted;
        QTest::newRow("exact with spaces around")
            << 0 << fruit << " cherry " << true << true << "cherry" << fruitSorted;
        QTest::newRow("empty text matches the first") << 0 << fruit << "" << false << false << "apple" << fruitSorted;
        QTest::newRow("after the last") << 0 << fruit << "d" << false << false << "" << fruitSorted;
        // "ZED" is at or after "B", so the first row matches. Without upper-casing, "Z" would come
        // before "b" and both cells would fail. The sort does keep case apart, which is why Zed
        // stands before alpha.
        QTest::newRow("upper-cased compare")
            << 0 << QStringList{QStringLiteral("Zed"), QStringLiteral("alpha")} << "b" << false << false << "Zed"
            << QStringList{QStringLiteral("Zed"), QStringLiteral("alpha")};

        // The order shows a numeric sort: as text, "5" would come last.
        const QStringList numbers{QStringLiteral("5"), QStringLiteral("12"), QStringLiteral("10")};
        const QStringList numbersSorted{QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("12")};
        QTest::newRow("10 at or after") << 1 << numbers << "10" << false << false << "10" << numbersSorted;
        QTest::newRow("10 equal") << 1 << numbers << "10" << false << true << "10" << numbersSorted;
        // The first number not below 11 is 12. The next row asks for equality, which no cell
        // meets, so the same text is a miss.
        QTest::newRow("11 at or after") << 1 << numbers << "11" << false << false << "12" << numbersSorted;
        QTest::newRow("11 equal") << 1 << numbers << "11" << false << true << "" << numbersSorted;
        QTest::newRow("10 exact") << 1 << numbers << "10" << true << false << "10" << numbersSorted;
        QTest::newRow("10 exact, case-sensitive") << 1 << numbers << "10" << true << true << "10" << numbersSorted;
        // Blanks within the number are skipped and reading stops at the first letter, so this text
        // counts as 10.
        QTest::newRow("leading number of the text")
            << 1 << numbers << "1 0 apples" << false << true << "10" << numbersSorted;
        QTest::newRow("not a number reads as 0") << 1 << numbers << "abc" << false << false << "5" << numbersSorted;
        // "2.50" and "2.5" differ as text, so this row passes only if the values are compared as
        // numbers.
        QTest::newRow("Single with a point")
            << 4 << QStringList{QStringLiteral("2.5"), QStringLiteral("-1.25")} << "2.50" << false << true << "2.5"
            << QStringList{QStringLiteral("-1.25"), QStringLiteral("2.5")};

        const QStringList dates{QStringLiteral("2026-03-01"), QStringLiteral("2025-12-31"),
                                QStringLiteral("2026-01-15")};
        const QStringList datesSorted{QStringLiteral("2025-12-31"), QStringLiteral("2026-01-15"),
                                      QStringLiteral("2026-03-01")};
        QTest::newRow("date on or after")
            << 2 << dates << "2026-01-01" << false << false << "2026-01-15" << datesSorted;
        QTest::newRow("date equal") << 2 << dates << "2026-01-15" << false << true << "2026-01-15" << datesSorted;
        QTest::newRow("date equal, none") << 2 << dates << "2026-01-16" << false << true << "" << datesSorted;
        // A miss caused by the search text still leaves the column sorted, since the sort comes
        // before the comparison.
        QTest::newRow("search text not a date") << 2 << dates << "soon" << false << false << "" << datesSorted;
        // "never" stands in the first data row, yet the match is the row below it: a cell that is
        // no date must not count as on or after one.
        QTest::newRow("cell not a date is skipped")
            << 2 << QStringList{QStringLiteral("never"), QStringLiteral("2026-01-15")} << "2020-01-01" << false << false
            << "2026-01-15" << QStringList{QStringLiteral("never"), QStringLiteral("2026-01-15")};
        QTest::newRow("date exact compares text")
            << 2 << dates << "2026-01-15" << true << false << "2026-01-15" << datesSorted;

        // "FALSE" is before "T" and "TRUE" is not, so the second row in sorted order matches.
        QTest::newRow("Boolean is text") << 3 << QStringList{QStringLiteral("True"), QStringLiteral("False")} << "t"
                                         << false << false << "True"
                                         << QStringList{QStringLiteral("False"), QStringLiteral("True")};
    }
    // One search per data row, in the order a user would follow: load the grid, enter the text,
    // pick the column and options, press the button. The checks before the branch hold for hits
    // and misses alike.
    void find() {
        QFETCH(int, col);
        QFETCH(QStringList, cells);
        QFETCH(QString, search);
        QFETCH(bool, exact);
        QFETCH(bool, caseSensitive);
        QFETCH(QString, found);
        QFETCH(QStringList, sorted);
        platform::GridControl grid;
        FillGrid(grid, col, cells);
        frmBuscarRegistro dialog;
        dialog.Parametros(&grid, pdb_);
        dialog.show();
        dialog.Txt_Valor->setText(search);
        dialog.Cmb_Columnas->setCurrentIndex(col);
        dialog.Chk_Completa->setChecked(exact);
        dialog.Chk_MayMin->setChecked(caseSensitive);
        dialog.ButtonClick(QStringLiteral("Buscar"));

        QCOMPARE(Column(grid, col), sorted);
        // The search leaves the grid's current column on the one searched.
        QCOMPARE(grid.Col(), col);
        QCOMPARE(dialog.Anm_Buscar->isVisible(), false);
        // Handle 0 shows that the table opened to learn the field type is not left open.
        QCOMPARE(modDB::CurrentHandle(), 0);
        // Rows moved whole: each keeps the identifier it had.
        for (int r = 1; r < grid.Rows(); ++r)
            QCOMPARE(grid.RowData(r), 100 + int(cells.indexOf(grid.TextMatrix(r, col))));
        // A miss must leave Indice at 0, the dialog open and one box shown. The search text ends
        // up selected, so that typing replaces it.
        if (found.isEmpty()) {
            QCOMPARE(dialog.Indice(), 0);
            QCOMPARE(dialog.isVisible(), true);
            QCOMPARE(box_.calls.size(), 1);
            QCOMPARE(box_.calls[0].text, QStringLiteral("Text not found"));
            QCOMPARE(box_.calls[0].title, QStringLiteral("Find"));
            QCOMPARE(box_.calls[0].icon, int(platform::vbExclamation));
            QCOMPARE(dialog.Txt_Valor->selectedText(), search);
        } else {
            // Row 0 is the header, so a real match is 1 or more. A hit closes the dialog without a
            // box.
            QVERIFY(dialog.Indice() >= 1);
            QCOMPARE(grid.TextMatrix(dialog.Indice(), col), found);
            QCOMPARE(dialog.isVisible(), false);
            QCOMPARE(box_.calls.size(), 0);
        }
    }

    // With no data row there is nothing to compare, and the search must end like an ordinary miss.
    void headerOnlyGrid() {
        platform::GridControl grid;
        FillGrid(grid, 0, {});
        frmBuscarRegistro dialog;
        dialog.Parametros(&grid, pdb_);
        dialog.show();
        dialog.ButtonClick(QStringLiteral("Buscar"));
        QCOMPARE(dialog.Indice(), 0);
        QCOMPARE(box_.calls.size(), 1);
        QCOMPARE(box_.calls[0].text, QStringLiteral("Text not found"));
    }

    // Without the file the column is compared as a number, after the generic sort.
    void fileMissingComparesNumbers() {
        platform::GridControl grid;
        FillGrid(grid, 0, {QStringLiteral("b"), QStringLiteral("20"), QStringLiteral("3")});
        frmBuscarRegistro dialog;
        dialog.Parametros(&grid, dir_.Path(QStringLiteral("missing")));
        dialog.show();
        dialog.Txt_Valor->setText(QStringLiteral("4"));
        dialog.ButtonClick(QStringLiteral("Buscar"));
        // The generic sort places 3 before 20 and puts the text last.
        QCOMPARE(Column(grid, 0), (QStringList{QStringLiteral("3"), QStringLiteral("20"), QStringLiteral("b")}));
        // 3 is below 4 and 20 is not, so row 2 matches. A text comparison would pass over "20",
        // which sorts before "4", and stop at "b".
        QCOMPARE(grid.TextMatrix(dialog.Indice(), 0), QStringLiteral("20"));
        QCOMPARE(box_.calls.size(), 0);
    }

    // A match beyond row 32,767 is found and handed back whole.
    void matchPastSixteenBits() {
        platform::GridControl grid;
        QStringList cells;
        // The numbers go in descending, so after the sort each number n stands in row n. 39999 was
        // the second one added, hence the tag 100 + 1 checked at the end.
        for (int i = 40000; i >= 1; --i)
            cells.append(QString::number(i));
        FillGrid(grid, 1, cells);
        frmBuscarRegistro dialog;
        dialog.Parametros(&grid, pdb_);
        dialog.show();
        dialog.Cmb_Columnas->setCurrentIndex(1);
        dialog.Txt_Valor->setText(QStringLiteral("39999"));
        dialog.Chk_Completa->setChecked(true);
        dialog.ButtonClick(QStringLiteral("Buscar"));
        QCOMPARE(dialog.Indice(), 39999);
        QCOMPARE(grid.RowData(39999), 100 + 1);
    }

    // Enter searches; a miss keeps the dialog, Escape then closes it with Indice 0.
    void keys() {
        platform::GridControl grid;
        FillGrid(grid, 0, {QStringLiteral("cherry"), QStringLiteral("apple")});
        frmBuscarRegistro dialog;
        dialog.Parametros(&grid, pdb_);
        bool openAfterMiss = false;
        // The callback runs while the dialog is shown, and the value returned is checked as
        // whether the dialog is still open afterwards. QVERIFY inside it leaves the callback
        // alone, not the test.
        const bool openAfterEscape = support::ExecWith(dialog, [&](QDialog* xShown) {
            auto* d = qobject_cast<frmBuscarRegistro*>(xShown);
            QVERIFY(d);
            d->Txt_Valor->setText(QStringLiteral("zebra"));
            QTest::keyClick(d->Txt_Valor, Qt::Key_Return);
            openAfterMiss = d->isVisible();
            QTest::keyClick(d->Txt_Valor, Qt::Key_Escape);
        });
        QCOMPARE(openAfterMiss, true);
        QCOMPARE(openAfterEscape, false);
        QCOMPARE(box_.calls.size(), 1);
        QCOMPARE(dialog.Indice(), 0);
        QCOMPARE(Column(grid, 0), (QStringList{QStringLiteral("apple"), QStringLiteral("cherry")}));

        // The miss above left one call in the record, which would spoil the count of 0 below. A
        // new dialog then searches the same grid, already sorted.
        box_.calls.clear();
        frmBuscarRegistro again;
        again.Parametros(&grid, pdb_);
        const bool openAfterHit = support::ExecWith(again, [&](QDialog* xShown) {
            auto* d = qobject_cast<frmBuscarRegistro*>(xShown);
            QVERIFY(d);
            d->Txt_Valor->setText(QStringLiteral("ch"));
            // Key_Enter is the keypad's key, while the miss above used Key_Return, so both are
            // covered. "APPLE" is before "CH" and "CHERRY" is not, which gives row 2.
            QTest::keyClick(d->Txt_Valor, Qt::Key_Enter);
        });
        QCOMPARE(openAfterHit, false);
        QCOMPARE(again.Indice(), 2);
        QCOMPARE(box_.calls.size(), 0);
    }

    // The clip plays during the "Text not found" box and is gone afterwards; a broken or
    // missing clip changes nothing about the search.
    void clipWhileSearching_data() {
        QTest::addColumn<QByteArray>("clip");
        QTest::addColumn<bool>("plays");
        QTest::newRow("good clip") << TinyAvi(3) << true;
        // A null array means that no file is written, whereas the rows below write one with
        // unusable content.
        QTest::newRow("missing clip") << QByteArray() << false;
        // The length is given because the text holds zero bytes, at the first of which the array
        // would otherwise end.
        QTest::newRow("not a clip") << QByteArray("RIFF\0\0\0\0WAVEfmt ", 16) << false;
        // Ten bytes fewer cut into the last frame's 16, so the sizes stored in the file reach past
        // its end.
        QTest::newRow("truncated clip") << TinyAvi(3).chopped(10) << false;
    }
    void clipWhileSearching() {
        QFETCH(QByteArray, clip);
        QFETCH(bool, plays);
        TempDir folder;
        if (!clip.isNull())
            QVERIFY(TempDir::WriteAll(folder.Path(QStringLiteral("Search.avi")), clip));
        platform::GridControl grid;
        FillGrid(grid, 0, {QStringLiteral("apple")});
        frmBuscarRegistro dialog;
        // The folder is set before the dialog is loaded and shown. The clip in it must have the
        // name Search.avi.
        dialog.SetClipFolder(QFileInfo(folder.Path(QStringLiteral("Search.avi"))).absolutePath());
        dialog.Parametros(&grid, pdb_);
        dialog.show();
        bool playingDuringBox = false;
        // Stands in for the message box and calls onShow at the moment the real one would be open.
        // Once ButtonClick has returned, the clip is hidden again and its playing could no longer
        // be seen.
        struct Box : platform::IMessageBox {
            std::function<void()> onShow;
            int Show(const QString&, const QString&, int, int) override {
                onShow();
                return platform::vbOK;
            }
        } spy;
        spy.onShow = [&] { playingDuringBox = dialog.Anm_Buscar->isVisible() && dialog.Anm_Buscar->IsPlaying(); };
        platform::App().messageBox = &spy;
        dialog.Txt_Valor->setText(QStringLiteral("zebra"));
        dialog.ButtonClick(QStringLiteral("Buscar"));
        // Put back before any check: a failing QCOMPARE returns at once, and the application would
        // keep a pointer to the local spy.
        platform::App().messageBox = &box_;
        QCOMPARE(playingDuringBox, plays);
        QCOMPARE(dialog.Anm_Buscar->isVisible(), false);
        QCOMPARE(dialog.Anm_Buscar->IsPlaying(), false);

        // The same dialog is still open after the miss and must find a row, whether or not the
        // clip could be played.
        dialog.Txt_Valor->setText(QStringLiteral("app"));
        dialog.ButtonClick(QStringLiteral("Buscar"));
        QCOMPARE(dialog.Indice(), 1);
    }

    void readerRejectsBrokenClips_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("frames");
        // Each row below damages one thing in a copy of this clip, so a rejection can be traced to
        // that one fault.
        const QByteArray good = TinyAvi(4);
        QTest::newRow("good") << good << 4;
        QTest::newRow("empty file") << QByteArray() << 0;
        QTest::newRow("not RIFF") << QByteArray(good).replace(0, 4, "RIFX") << 0;
        // A frame chunk has 24 bytes, so cutting 20 leaves the last one with its 4-byte id and
        // nothing more.
        QTest::newRow("truncated in the frames") << good.left(good.size() - 20) << 0;
        QByteArray compressed = good;
        // From the id, 8 bytes skip id and size, and 16 more reach the compression field of the
        // bitmap header. Any value but 0 there means that the pixels are not plain BGR.
        qToLittleEndian<quint32>(1, compressed.data() + compressed.indexOf("strf") + 8 + 16);
        QTest::newRow("compressed frames") << compressed << 0;
        QByteArray huge = good;
        qToLittleEndian<qint32>(100000, huge.data() + huge.indexOf("strf") + 8 + 4);
        QTest::newRow("width out of range") << huge << 0;
        QByteArray wide = good;
        // The width field is 4 bytes into the bitmap header. At 64 pixels a row needs 192 bytes
        // and two rows 384, while each frame has 16.
        qToLittleEndian<qint32>(64, wide.data() + wide.indexOf("strf") + 8 + 4);
        QTest::newRow("frames shorter than the format") << wide << 0;
        QByteArray chunkTooLong = good;
        // Overwrites the size of the first frame with the largest signed 32-bit number, so adding
        // it to an offset in 32 bits would overflow.
        qToLittleEndian<quint32>(0x7fffffff, chunkTooLong.data() + chunkTooLong.indexOf("00db") + 4);
        QTest::newRow("chunk size past the end") << chunkTooLong << 0;
    }
    void readerRejectsBrokenClips() {
        QFETCH(QByteArray, data);
        QFETCH(int, frames);
        platform::AviFrames clip;
        QString error;
        // The expected frame count also tells whether reading must succeed. A rejected clip gives
        // false, no frames and an error text, never a part of the frames.
        QCOMPARE(platform::AviClip::ReadFrames(data, clip, error), frames > 0);
        QCOMPARE(int(clip.frames.size()), frames);
        QCOMPARE(error.isEmpty(), frames > 0);
        if (frames > 0) {
            QCOMPARE(clip.frames[0].size(), QSize(2, 2));
            // Bottom-up rows, BGR order: the first pixel of frame 0 is red (B=0, G=0, R=255).
            QCOMPARE(clip.frames[0].pixel(0, 0), qRgb(255, 0, 0));
            QCOMPARE(clip.frames[2].pixel(0, 0), qRgb(255, 0, 80));
            QCOMPARE(clip.intervalMs, 50);
        }
    }

    // The clip the program ships, written into the program's folder by the build.
    void shippedClipPlays() {
        // The clip is looked for two folders above the test program.
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../Search.avi"));
        QVERIFY2(QFile::exists(path), "Search.avi is built beside the program (target search_clip)");
        platform::AviClip clip;
        QVERIFY2(clip.Open(path), qPrintable(clip.LastError()));
        QVERIFY(clip.FrameCount() > 1);
        clip.Play();
        // Checked before the event loop runs again, so no timer can have moved the clip on from
        // its first frame.
        QCOMPARE(clip.CurrentFrame(), 0);
        // Keeps the event loop running until the frame changes, and fails if that does not happen
        // within the time limit.
        QTRY_VERIFY(clip.CurrentFrame() > 0);
        clip.Stop();
        QCOMPARE(clip.IsPlaying(), false);
    }

private:
    // A member, so that the pointer kept by the application stays valid through all the tests.
    platform::ScriptedMessageBox box_;
    TempDir dir_;
    // Path of the shared table without its extension, as MakeTable returns it.
    QString pdb_;
};

// Supplies main with a QApplication, which the widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestFrmBuscarRegistro)
#include "test_frmBuscarRegistro.moc"
