// The explorer's commands on several records, driven by real keys and clicks: selecting rows and
// cells, copying them (clipboard text and HTML), deleting several in one undoable write, sorting
// the view by a heading without touching the file, finding what contains a text and the next
// match, and pasting records (good, refused, and from one explorer into another).
#include "explorer/frmBuscarRegistro.h"
#include "explorer/frmMantenimiento.h"

#include "fixtures/PdbFixture.h"
#include "fixtures/TempDir.h"
#include "history/EditHistory.h"
#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/widgets/GridControl.h"
#include "platform/widgets/StatusBarControl.h"
#include "support/ModalDialogs.h"
#include "support/RealKeys.h"
#include "support/ScriptedMessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <memory>

namespace {

// Name (String), Qty (Int), When (Date); record i has the ID 10 * i.
const QList<QVariantList> kRecords = {
    {QStringLiteral(u"\u00e9milie"), 10, 45000}, {QStringLiteral("Zoe"), 9, 44000},
    {QStringLiteral("adam"), 100, 46000},        {QStringLiteral(u"\u00c9lodie"), -5, 45500},
    {QStringLiteral("bob"), 20, 43000},          {QStringLiteral("Emil"), 3, 45200},
};

// Writes a table with the three fields and the given records to xPath, and returns what Save
// reports. An empty list still gives a table with its fields, which is how copyIntoAnotherExplorer
// gets a paste target that holds no records.
bool WriteTable(const QString& xPath, const QList<QVariantList>& xRecords) {
    PdbFixture fixture;
    fixture.AddField(QStringLiteral("Name"), PdbFixture::String)
        .AddField(QStringLiteral("Qty"), PdbFixture::Int)
        .AddField(QStringLiteral("When"), PdbFixture::Date);
    quint32 id = 0;
    // The ID is raised before it is passed, so the first record gets 10 and the sixth 60.
    for (const QVariantList& record : xRecords)
        fixture.AddRecord(record, 0, id += 10);
    return fixture.Save(xPath);
}

// Sets the four bytes at offset 40 and the four at offset 48 to zero, so that two files can be
// compared without them. Each replacement is as long as what it replaces, so every other byte
// keeps its offset. The argument is a copy and the caller's bytes stay as they were.
QByteArray WithoutStamps(QByteArray xBytes) {
    xBytes.replace(40, 4, QByteArray(4, '\0'));
    xBytes.replace(48, 4, QByteArray(4, '\0'));
    return xBytes;
}

// Names from a comma-separated list.
QStringList Names(const char16_t* xNames) {
    return QString::fromUtf16(xNames).split(u',');
}

// Returns column xCol from top to bottom as the grid shows it. Grid row 0 holds the headings, so
// the records start at row 1 and Rows() is one more than their number: six records give 7.
QStringList Column(const platform::GridControl& xGrid, int xCol) {
    QStringList texts;
    for (int r = 1; r < xGrid.Rows(); ++r)
        texts.append(xGrid.TextMatrix(r, xCol));
    return texts;
}

// The file's records as tab-joined lines.
QStringList FileLines(const QString& xFile) {
    QStringList lines;
    // A file that does not open gives an empty list, and there is then nothing to release.
    if (!modDB::OpenDatabase(xFile))
        return lines;
    // Reading starts from -1, and the loop ends when the call returns -1. Each pass puts the next
    // record's text in line, which is appended before the following call overwrites it.
    qint16 first = -1;
    QString line;
    while (modDB::ReadRecordLine(first, line, QStringLiteral("\t")) != -1)
        lines.append(line);
    // Pairs with the successful open above, so the database is not left open when the test goes on
    // to use its window.
    modDB::ReleaseDatabase();
    return lines;
}

// A click on the header of grid row xRow.
void ClickRowHeader(platform::GridControl& xGrid, int xRow, Qt::KeyboardModifiers xModifiers = Qt::NoModifier) {
    QHeaderView* header = xGrid.verticalHeader();
    // Header sections count from 0 and leave out the heading row, so grid row 3 is section 2. The
    // section's top edge plus half its height gives the middle of the row in viewport coordinates.
    const int y = header->sectionViewportPosition(xRow - 1) + header->sectionSize(xRow - 1) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, xModifiers, QPoint(header->width() / 2, y));
}

// A click in the middle of column xCol's heading.
void ClickHeading(platform::GridControl& xGrid, int xCol) {
    // Unlike rows, columns need no shift: grid column 0 is header section 0. The click goes to the
    // middle of the section because near its edges a header takes a press as the start of a
    // resize.
    QHeaderView* header = xGrid.horizontalHeader();
    const int x = header->sectionViewportPosition(xCol) + header->sectionSize(xCol) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

// Turns a grid row, counted from 1, into a model row, counted from 0. The point is in the
// coordinates of the grid's viewport, so mouse events that use it must go to viewport() and not to
// the grid.
QPoint CellCentre(platform::GridControl& xGrid, int xRow, int xCol) {
    return xGrid.visualRect(xGrid.model()->index(xRow - 1, xCol)).center();
}

// A drag with the left button from one cell to another.
void DragCells(platform::GridControl& xGrid, int xRow1, int xCol1, int xRow2, int xCol2) {
    QWidget* viewport = xGrid.viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, CellCentre(xGrid, xRow1, xCol1));
    // The move is built by hand so that it says exactly what a drag says: no button caused this
    // event, but the left one is held down. Without the held button it would be plain hovering and
    // would not extend the selection.
    QMouseEvent move(QEvent::MouseMove, CellCentre(xGrid, xRow2, xCol2),
                     viewport->mapToGlobal(CellCentre(xGrid, xRow2, xCol2)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    // sendEvent delivers the move before it returns, so the grid has handled it by the time the
    // button is released.
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, CellCentre(xGrid, xRow2, xCol2));
}

} // namespace

// Each test opens its own window on a newly written table, works it with keys and clicks, then
// checks the grid, the file on disk, the clipboard or the messages. Message boxes go to box_,
// which records each call and gives the answers queued by the test, so none waits for a user.
class TestExplorerMany : public QObject {
    Q_OBJECT

    platform::ScriptedMessageBox box_;
    // Held by pointer so that init can put a new directory in its place for each test; path_ names
    // a file in the current one.
    std::unique_ptr<TempDir> dir_;
    QString path_;

    // Shows the window, loads the file and gives the grid the focus. The tests send their keys to
    // whatever widget has the focus, so this must come before any key press.
    void Open(frmMantenimiento& xWindow, const QString& xPath) {
        xWindow.resize(900, 600);
        xWindow.show();
        QApplication::setActiveWindow(&xWindow);
        QVERIFY(QTest::qWaitForWindowActive(&xWindow));
        xWindow.OpenPDB(xPath);
        // Opening must raise no message, so whatever box_ holds later comes from the command under
        // test. A test that opens a second window must therefore have had no message before that.
        QCOMPARE(box_.calls.size(), 0);
        xWindow.grdPDB->setFocus();
        // The focus may arrive only after some events are handled, hence a check that retries
        // instead of a single comparison.
        QTRY_COMPARE(QApplication::focusWidget(), xWindow.grdPDB);
    }

    // Lists the messages in the order they were raised. Comparing the whole list checks the
    // wording and the number of messages at once.
    QStringList BoxTexts() const {
        QStringList texts;
        for (const auto& call : box_.calls)
            texts.append(call.text);
        return texts;
    }

    // Selects as the user does, by name: header clicks, keys, a drag.
    void Select(frmMantenimiento& xWindow, const QString& xHow) {
        platform::GridControl& grid = *xWindow.grdPDB;
        if (xHow == u"row 3") {
            ClickRowHeader(grid, 3);
        } else if (xHow == u"rows 2 to 4 by Shift+click") {
            ClickRowHeader(grid, 2);
            // The plain click on row 2 sets the fixed end of the range, and the Shift+click
            // extends it to row 4. In the other order the current row would end up at 2.
            ClickRowHeader(grid, 4, Qt::ShiftModifier);
        } else if (xHow == u"rows 2 and 5 by Ctrl+click") {
            ClickRowHeader(grid, 2);
            // Ctrl adds row 5 and keeps row 2 selected; a plain click would drop row 2.
            ClickRowHeader(grid, 5, Qt::ControlModifier);
        } else if (xHow == u"Shift+Down twice from row 2") {
            // The click makes the first cell of row 2 current, and each Shift+Down extends the
            // selection by one row, to 3 and then 4. Only column 0 is covered, so these are not
            // whole rows.
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(grid, 2, 0));
            support::PressKeyOnFocus(Qt::Key_Down, Qt::ShiftModifier);
            support::PressKeyOnFocus(Qt::Key_Down, Qt::ShiftModifier);
        } else if (xHow == u"Ctrl+A") {
            support::PressKeyOnFocus(Qt::Key_A, Qt::ControlModifier);
        } else if (xHow == u"drag from row 2 to row 4, first two columns") {
            DragCells(grid, 2, 0, 4, 1);
        } else if (xHow == u"one cell") {
            // This cell is the Qty of the first record, so copying it gives 10.
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(grid, 1, 1));
        } else {
            // A name with no branch fails the test, so a misspelt data row cannot pass with
            // nothing selected.
            QFAIL(qPrintable(xHow));
        }
    }

private slots:
    void initTestCase() {
        // Text formatted with the default locale is then the same on every machine, whatever its
        // regional settings.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // From here on the application's messages go to box_. It is a member of the test object,
        // so it outlives the windows that the tests create.
        platform::App().messageBox = &box_;
    }
    void init() {
        // Qt calls init before every data row as well as every test, so a message or an unused
        // answer from one row cannot reach the next.
        box_.calls.clear();
        box_.answers.clear();
        dir_ = std::make_unique<TempDir>();
        path_ = dir_->Path(QStringLiteral("table.pdb"));
        QVERIFY(WriteTable(path_, kRecords));
    }

    void selection_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QList<int>>("cols");
        QTest::addColumn<bool>("wholeRows");
        // The grid row expected to be current afterwards: the last one clicked or reached, so 4
        // for a drag from row 2 to row 4.
        QTest::addColumn<int>("current");
        const QList<int> all{0, 1, 2};
        QTest::newRow("row header") << "row 3" << QList<int>{3} << all << true << 3;
        QTest::newRow("Shift+click") << "rows 2 to 4 by Shift+click" << QList<int>{2, 3, 4} << all << true << 4;
        QTest::newRow("Ctrl+click") << "rows 2 and 5 by Ctrl+click" << QList<int>{2, 5} << all << true << 5;
        QTest::newRow("Shift+arrows") << "Shift+Down twice from row 2" << QList<int>{2, 3, 4} << QList<int>{0} << false
                                      << 4;
        // Ctrl+A selects everything but does not move the current row, which is still the first
        // one after opening.
        QTest::newRow("Ctrl+A") << "Ctrl+A" << QList<int>{1, 2, 3, 4, 5, 6} << all << true << 1;
        QTest::newRow("drag") << "drag from row 2 to row 4, first two columns" << QList<int>{2, 3, 4}
                              << QList<int>{0, 1} << false << 4;
    }
    // The selection the user makes is what the grid reports; the current row is where the user
    // last clicked or moved, and the status bar counts it.
    void selection() {
        QFETCH(QString, how);
        QFETCH(QList<int>, rows);
        QFETCH(QList<int>, cols);
        QFETCH(bool, wholeRows);
        QFETCH(int, current);
        frmMantenimiento window;
        Open(window, path_);
        Select(window, how);
        QCOMPARE(window.grdPDB->SelectedRows(), rows);
        QCOMPARE(window.grdPDB->SelectedCols(), cols);
        QCOMPARE(window.grdPDB->WholeRowsSelected(), wholeRows);
        QCOMPARE(window.grdPDB->Row(), current);
        QCOMPARE(window.sbarEstado->PanelText(QStringLiteral("Registro")), QStringLiteral("Num: %1").arg(current));
    }

    void copy_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("byMenu");
        QTest::addColumn<QString>("text"); // "<When n>" stands for the date of grid row n as shown
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("shownInRow1Col1"); // a text put in that cell first, when not empty
        QTest::newRow("whole rows, Ctrl+C")
            << "rows 2 and 5 by Ctrl+click" << false << "Name\tQty\tWhen\nZoe\t9\t<When 2>\nbob\t20\t<When 5>\n"
            << "<tr><th>Name</th><th>Qty</th><th>When</th></tr>\n<tr><td>Zoe</td><td>9</td><td><When 2></td></tr>\n"
               "<tr><td>bob</td><td>20</td><td><When 5></td></tr>\n"
            << QString();
        // A rectangle that leaves out a column gets no line of field names, unlike the whole rows
        // above.
        QTest::newRow("rectangle, Record > Copy")
            << "drag from row 2 to row 4, first two columns" << true << "Zoe\t9\nadam\t100\n\u00c9lodie\t-5\n"
            << "<tr><td>Zoe</td><td>9</td></tr>\n<tr><td>adam</td><td>100</td></tr>\n<tr><td>\u00c9lodie</td><td>-5</"
               "td></tr>\n"
            << QString();
        QTest::newRow("one cell") << "one cell" << false << "10\n"
                                  << "<tr><td>10</td></tr>\n"
                                  << QString();
        // The plain text keeps the characters as they are, while in the HTML they must be escaped
        // or the cell would break the table's markup.
        QTest::newRow("HTML's own characters") << "one cell" << false << "a<b & \"c\">\n"
                                               << "<tr><td>a&lt;b &amp; &quot;c&quot;&gt;</td></tr>\n"
                                               << "a<b & \"c\">";
    }
    // The clipboard gets the cells as the grid shows them, as tab-separated lines and as an HTML
    // table, the field names first when whole rows are selected.
    void copy() {
        QFETCH(QString, how);
        QFETCH(bool, byMenu);
        QFETCH(QString, text);
        QFETCH(QString, html);
        QFETCH(QString, shownInRow1Col1);
        frmMantenimiento window;
        Open(window, path_);
        // The text goes into the grid only, not into the file. That is enough, because copying
        // takes what the grid shows, and the Int field could not hold such a text.
        if (!shownInRow1Col1.isEmpty())
            window.grdPDB->SetTextMatrix(1, 1, shownInRow1Col1);
        // Puts the date text of each row in place of its mark, so "<When 2>" becomes the third
        // cell of row 2. The expected values then follow the grid's own date format. Rows that are
        // not mentioned change nothing.
        for (int r = 1; r < window.grdPDB->Rows(); ++r) {
            text.replace(QStringLiteral("<When %1>").arg(r), window.grdPDB->TextMatrix(r, 2));
            html.replace(QStringLiteral("<When %1>").arg(r), window.grdPDB->TextMatrix(r, 2));
        }
        // Without this a copy that did nothing could pass on text left by an earlier row.
        QGuiApplication::clipboard()->clear();
        Select(window, how);
        if (byMenu) {
            // popup returns at once, so the test can go on and press the menu's letter key. The
            // wait is needed because the key must go to the menu once it is open.
            window.mnuRecord->popup(window.grdPDB->mapToGlobal(QPoint(10, 10)));
            QTRY_VERIFY(QApplication::activePopupWidget());
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_C);
        } else {
            support::PressKeyOnFocus(Qt::Key_C, Qt::ControlModifier);
        }
        // The clipboard owns this object, so it is only read here and not deleted.
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->text(), text);
        // Only the table is compared, with its tags, so other markup may stand around it on the
        // clipboard.
        QVERIFY2(data->html().contains(QStringLiteral("<table>\n") + html + QStringLiteral("</table>")),
                 qPrintable(data->html()));
        QCOMPARE(box_.calls.size(), 0);
    }

    void deleteSeveral_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("namesLeft");
        // This list counts from 0 and the grid from 1, so deleting rows 2 to 4 removes items 1 to
        // 3 and leaves 0, 4 and 5.
        const QStringList all = Names(u"\u00e9milie,Zoe,adam,\u00c9lodie,bob,Emil");
        QTest::newRow("three rows, Yes") << "rows 2 to 4 by Shift+click" << int(platform::vbYes)
                                         << "Do you want to delete the 3 selected records?"
                                         << QStringList{all[0], all[4], all[5]};
        QTest::newRow("two rows apart, Yes")
            << "rows 2 and 5 by Ctrl+click" << int(platform::vbYes) << "Do you want to delete the 2 selected records?"
            << QStringList{all[0], all[2], all[3], all[5]};
        QTest::newRow("three rows, No") << "rows 2 to 4 by Shift+click" << int(platform::vbNo)
                                        << "Do you want to delete the 3 selected records?" << all;
        QTest::newRow("one row keeps its question")
            << "row 3" << int(platform::vbYes) << "Do you want to delete the current record?"
            << QStringList{all[0], all[1], all[3], all[4], all[5]};
    }
    // Delete asks once with the count and deletes in one write, undone in one step.
    void deleteSeveral() {
        QFETCH(QString, how);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(QStringList, namesLeft);
        const QByteArray before = TempDir::ReadAll(path_);
        frmMantenimiento window;
        Open(window, path_);
        Select(window, how);
        // The answer must be queued before the key press, because Delete asks its question while
        // the key is being handled.
        box_.answers = {answer};
        support::PressKeyOnFocus(Qt::Key_Delete);
        QCOMPARE(BoxTexts(), QStringList{question});
        QCOMPARE(box_.calls.first().title, QStringLiteral("Quillmark"));
        QCOMPARE(Column(*window.grdPDB, 0), namesLeft);
        QStringList fileNames;
        // The grid alone could show the right rows over a wrong file, so the names are also read
        // back from disk; the name is the text before the first tab.
        for (const QString& line : FileLines(path_))
            fileNames.append(line.section(u'\t', 0, 0));
        QCOMPARE(fileNames, namesLeft);
        if (answer != platform::vbYes) {
            // After No the file must not have been written at all, so the bytes are compared in
            // full, stamps included.
            QCOMPARE(TempDir::ReadAll(path_), before);
            QVERIFY(!window.History()->CanUndo());
            return;
        }
        // One step takes the whole delete back.
        window.grdPDB->setFocus();
        support::PressKeyOnFocus(Qt::Key_Z, Qt::ControlModifier);
        // The delete and its undo both write the file, so the stamps may differ from the first
        // ones; all other bytes must be back.
        QCOMPARE(WithoutStamps(TempDir::ReadAll(path_)), WithoutStamps(before));
        // Nothing is left to undo after one Ctrl+Z, which shows that the three or two deletions
        // were a single step.
        QVERIFY(!window.History()->CanUndo());
        QCOMPARE(window.grdPDB->Rows(), 7);
    }

    void headingSort_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QStringList>("names"); // the Name column after the clicks
        // Case and accents matter less than letters here: Élodie comes before Emil because l
        // precedes m. Ordering by character code would put Emil and Zoe before adam, and both
        // accented names last.
        QTest::newRow("text by collation") << 0 << 1 << Names(u"adam,bob,\u00c9lodie,Emil,\u00e9milie,Zoe");
        QTest::newRow("text, descending") << 0 << 2 << Names(u"Zoe,\u00e9milie,Emil,\u00c9lodie,bob,adam");
        // By value: -5, 3, 9, 10, 20, 100 (as texts 100 would come before 20).
        QTest::newRow("numbers as numbers") << 1 << 1 << Names(u"\u00c9lodie,Emil,Zoe,\u00e9milie,bob,adam");
        // In the order of the stored values: 43000, 44000, 45000, 45200, 45500, 46000.
        QTest::newRow("dates as dates") << 2 << 1 << Names(u"bob,Zoe,\u00e9milie,Emil,\u00c9lodie,adam");
        QTest::newRow("dates, descending") << 2 << 2 << Names(u"adam,\u00c9lodie,Emil,\u00e9milie,Zoe,bob");
    }
    // A heading click sorts the view by the column's type, again for descending, with the arrow
    // and the status bar saying so; the file is not touched and a refresh shows its order.
    void headingSort() {
        QFETCH(int, col);
        QFETCH(int, clicks);
        QFETCH(QStringList, names);
        const QByteArray before = TempDir::ReadAll(path_);
        frmMantenimiento window;
        Open(window, path_);
        const QStringList fileOrder = Column(*window.grdPDB, 0);
        // Makes adam current before sorting, to check below that the current record stays the same
        // while its row changes. Sorted by name, for example, it moves from row 3 to row 1.
        window.grdPDB->SetRow(3); // adam
        for (int i = 0; i < clicks; ++i)
            ClickHeading(*window.grdPDB, col);
        QCOMPARE(Column(*window.grdPDB, 0), names);
        // The data rows click once or twice, and the second click on the same heading reverses the
        // order.
        const bool descending = clicks == 2;
        QCOMPARE(window.grdPDB->SortArrowCol(), col);
        QCOMPARE(window.grdPDB->horizontalHeader()->sortIndicatorOrder(),
                 descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        const QString field = window.grdPDB->TextMatrix(0, col);
        QCOMPARE(window.sbarEstado->PanelText(QStringLiteral("Orden")),
                 QStringLiteral("View sorted by %1, %2 (the file is unchanged)")
                     .arg(field, descending ? QStringLiteral("descending") : QStringLiteral("ascending")));
        QCOMPARE(window.grdPDB->TextMatrix(window.grdPDB->Row(), 0), QStringLiteral("adam"));
        QCOMPARE(TempDir::ReadAll(path_), before);

        // The refresh reads the file again, so the view must lose its sorting, its arrow, shown by
        // -1, and the status text together.
        support::PressKeyOnFocus(Qt::Key_F5);
        QCOMPARE(Column(*window.grdPDB, 0), fileOrder);
        QCOMPARE(window.grdPDB->SortArrowCol(), -1);
        QCOMPARE(window.sbarEstado->PanelText(QStringLiteral("Orden")), QString());
        QCOMPARE(TempDir::ReadAll(path_), before);
        QCOMPARE(box_.calls.size(), 0);
    }

    // In a sorted view the commands act on the record the row shows.
    void deleteInSortedView() {
        frmMantenimiento window;
        Open(window, path_);
        ClickHeading(*window.grdPDB, 1); // by Qty: Élodie, Emil, Zoe, émilie, bob, adam
        // Row 2 shows Emil in this view but is Zoe in the file's order. A delete that took the
        // view's row for the file's position would remove the wrong record.
        ClickRowHeader(*window.grdPDB, 2);
        QCOMPARE(window.grdPDB->TextMatrix(window.grdPDB->Row(), 0), QStringLiteral("Emil"));
        box_.answers = {platform::vbYes};
        support::PressKeyOnFocus(Qt::Key_Delete);
        QCOMPARE(BoxTexts(), QStringList{QStringLiteral("Do you want to delete the current record?")});
        const QStringList left = FileLines(path_);
        QCOMPARE(left.size(), 5);
        // The tab in the pattern ends the first field, so only a record named exactly Emil
        // matches.
        for (const QString& line : left)
            QVERIFY2(!line.startsWith(QStringLiteral("Emil\t")), qPrintable(line));
    }

    // Contains finds a part of a value whatever its case and accents, in the order shown; Find
    // Next goes on after the current row and wraps at the end with a message.
    void containsAndFindNext() {
        frmMantenimiento window;
        Open(window, path_);
        const QStringList fileOrder = Column(*window.grdPDB, 0);
        // The dialog is modal, so the key press does not return until it closes. The steps that
        // fill it in are therefore passed as a function to run while it is open, and the result is
        // the number of dialogs that opened.
        const int opened = support::RunWithDialogs([] { support::PressKeyOnFocus(Qt::Key_F3); }, {[](QDialog* xDialog) {
                                                       auto* find = qobject_cast<frmBuscarRegistro*>(xDialog);
                                                       QVERIFY(find);
                                                       find->Txt_Valor->setText(QStringLiteral("EMI"));
                                                       QTest::mouseClick(find->Chk_Contiene, Qt::LeftButton);
                                                       // Contains ignores case, so ticking it must switch
                                                       // off the choice of matching case.
                                                       QVERIFY(!find->Chk_MayMin->isEnabled());
                                                       QTest::keyClick(find->Txt_Valor, Qt::Key_Return);
                                                   }});
        QCOMPARE(opened, 1);
        QCOMPARE(box_.calls.size(), 0);
        QCOMPARE(Column(*window.grdPDB, 0), fileOrder); // contains does not sort
        QCOMPARE(window.grdPDB->Row(), 1);              // émilie

        window.grdPDB->setFocus();
        // Ctrl+G and, below, Shift+F3 both run Find Next with the text entered earlier, without
        // opening the dialog again. EMI is in émilie, row 1, and Emil, row 6, so the second step
        // has to wrap.
        support::PressKeyOnFocus(Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(window.grdPDB->Row(), 6); // Emil
        QCOMPARE(box_.calls.size(), 0);
        support::PressKeyOnFocus(Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(window.grdPDB->Row(), 1);
        QCOMPARE(BoxTexts(),
                 QStringList{QStringLiteral("Find Next reached the last record and went on from the first.")});
        QCOMPARE(window.sbarEstado->PanelText(QStringLiteral("Registro")), QStringLiteral("Num: 1"));
    }

    void containsMatches_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("match");
        QTest::newRow("accent in the cell") << "elo" << QStringLiteral(u"\u00c9lodie") << true;
        QTest::newRow("accent in the search") << QStringLiteral(u"\u00e9mi") << "Emil" << true;
        QTest::newRow("inside") << "DI" << QStringLiteral(u"\u00c9lodie") << true;
        QTest::newRow("not there") << "zzz" << QStringLiteral(u"\u00c9milie Dubois") << false;
        // The search shares its first two letters with the cell, so a match on only part of the
        // search text would show up here.
        QTest::newRow("other letter") << "emo"
                                      << "Emil" << false;
    }
    void containsMatches() {
        QFETCH(QString, search);
        QFETCH(QString, cell);
        QFETCH(bool, match);
        frmMantenimiento window;
        Open(window, path_);
        window.grdPDB->SetTextMatrix(1, 0, cell);
        // Starting from row 3 tells the outcomes apart: a match must go to row 1, so the search
        // begins at the first record and not after the current one, and a failed search must leave
        // row 3 current.
        window.grdPDB->SetRow(3);
        support::RunWithDialogs([] { support::PressKeyOnFocus(Qt::Key_F3); }, {[search](QDialog* xDialog) {
                                    auto* find = qobject_cast<frmBuscarRegistro*>(xDialog);
                                    QVERIFY(find);
                                    find->Txt_Valor->setText(search);
                                    find->Chk_Contiene->setChecked(true);
                                    QTest::keyClick(find->Txt_Valor, Qt::Key_Return);
                                }});
        QCOMPARE(BoxTexts(), match ? QStringList() : QStringList{QStringLiteral("Text not found")});
        QCOMPARE(window.grdPDB->Row(), match ? 1 : 3);
    }

    // Pasted lines become records at the end, converted by type, the names line skipped; one
    // write, undone in one step; the records pasted are selected.
    void pasteGood() {
        const QByteArray before = TempDir::ReadAll(path_);
        frmMantenimiento window;
        Open(window, path_);
        const QString when1 = window.grdPDB->TextMatrix(1, 2);
        const QString when2 = window.grdPDB->TextMatrix(2, 2);
        // The dates are taken from the grid, so they are in a form that paste can convert. The
        // lines end in CR LF, and the line end after the last record must not add an empty one.
        QGuiApplication::clipboard()->setText(
            QStringLiteral("Name\tQty\tWhen\r\nnew1\t5\t%1\r\nnew2\t-7\t%2\r\n").arg(when1, when2));
        support::PressKeyOnFocus(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box_.calls.size(), 0);
        const QStringList lines = FileLines(path_);
        QCOMPARE(lines.size(), 8);
        // The first six lines are the old records, so the pasted ones follow from index 6.
        QCOMPARE(lines.mid(6),
                 (QStringList{QStringLiteral("new1\t5\t") + when1, QStringLiteral("new2\t-7\t") + when2}));
        QCOMPARE(window.grdPDB->Rows(), 9);
        // The new records are grid rows 7 and 8, after the six that were there, and the first of
        // them becomes current.
        QCOMPARE(window.grdPDB->SelectedRows(), (QList<int>{7, 8}));
        QCOMPARE(window.grdPDB->Row(), 7);
        QCOMPARE(window.mnurecUndo->text(), QStringLiteral("&Undo Paste"));

        support::PressKeyOnFocus(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(WithoutStamps(TempDir::ReadAll(path_)), WithoutStamps(before));
        QVERIFY(!window.History()->CanUndo());
        // Redo must bring back the same records that the paste wrote, at the same place.
        support::PressKeyOnFocus(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(FileLines(path_), lines);
    }

    void pasteRefused_data() {
        QTest::addColumn<QString>("clipboard"); // "<When>" stands for a date as the grid shows it
        QTest::addColumn<QString>("message");
        QTest::newRow("too few values") << "a\t1\t<When>\nb\t2"
                                        << "Nothing was pasted: line 2 has 2 values for 3 fields; the field When has "
                                           "none.";
        QTest::newRow("too many values") << "Name\tQty\tWhen\na\t1\t<When>\t9"
                                         << "Nothing was pasted: line 2 has 4 values for 3 fields; the last field is "
                                            "When.";
        // The first line is good and only the second fails, so this also checks that no record is
        // written before all the lines have been converted.
        QTest::newRow("number that does not convert")
            << "a\t1\t<When>\nb\tabc\t<When>"
            << "Nothing was pasted: on line 2 the value \"abc\" does not convert to the field Qty (Int).\r\nAn Int "
               "holds whole numbers from -32,768 to 32,767.";
        // 40000 is a whole number but above 32,767, so it must be refused and not wrapped or cut
        // to fit.
        QTest::newRow("number out of range") << "a\t40000\t<When>"
                                             << "Nothing was pasted: on line 1 the value \"40000\" does not convert "
                                                "to the field Qty (Int).\r\nAn Int holds whole numbers from -32,768 "
                                                "to 32,767.";
        QTest::newRow("date that does not convert")
            << "a\t1\tsoon"
            << "Nothing was pasted: on line 1 the value \"soon\" does not convert to the field "
               "When (Date).\r\nA Date holds a date and time from the year 100 to the year 9999, "
               "written as the grid shows them.";
    }
    // A line that does not fit refuses the whole paste, naming its line and field; nothing is
    // written and there is nothing to undo.
    void pasteRefused() {
        QFETCH(QString, clipboard);
        QFETCH(QString, message);
        const QByteArray before = TempDir::ReadAll(path_);
        frmMantenimiento window;
        Open(window, path_);
        // The mark is replaced only now because the grid's form of a date is known only once the
        // window has loaded the table.
        QGuiApplication::clipboard()->setText(
            clipboard.replace(QStringLiteral("<When>"), window.grdPDB->TextMatrix(1, 2)));
        window.mnuRecord->popup(window.grdPDB->mapToGlobal(QPoint(10, 10)));
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_P);
        QTRY_COMPARE(BoxTexts(), QStringList{message});
        // The bytes are compared with their stamps, so even a write that left the records
        // unchanged would fail.
        QCOMPARE(TempDir::ReadAll(path_), before);
        QCOMPARE(window.grdPDB->Rows(), 7);
        QVERIFY(!window.History()->CanUndo());
    }

    // Rows copied in one explorer and pasted into another of the same fields arrive equal.
    void copyIntoAnotherExplorer() {
        const QString other = dir_->Path(QStringLiteral("other.pdb"));
        QVERIFY(WriteTable(other, {}));
        frmMantenimiento source;
        Open(source, path_);
        ClickRowHeader(*source.grdPDB, 1);
        // All six rows are selected whole, so the copied text begins with the field names, and the
        // paste must recognise that line and skip it.
        ClickRowHeader(*source.grdPDB, 6, Qt::ShiftModifier);
        support::PressKeyOnFocus(Qt::Key_C, Qt::ControlModifier);
        frmMantenimiento target;
        // Opening the second window makes it active and gives its grid the focus, so the next key
        // goes to the target. The source window stays open meanwhile.
        Open(target, other);
        support::PressKeyOnFocus(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box_.calls.size(), 0);
        QCOMPARE(FileLines(other), FileLines(path_));
    }
};

// Supplies main with a QApplication, which the widgets need, and runs the slots. The moc output is
// included after it because a class with Q_OBJECT declared in a .cpp file needs its generated code
// in the same file.
QTEST_MAIN(TestExplorerMany)
#include "test_explorerMany.moc"
