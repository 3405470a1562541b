// The table design window, driven by real keys and clicks: each change it makes reaches the
// file with every record's unique ID, attributes and place kept; a retype that cannot convert
// shows its values and writes nothing unless the defaults are chosen; refused writes leave the
// file as it was; and from the explorer's Table menu the change is one undo step, put back byte
// for byte.
#include "explorer/frmDiseno.h"
#include "explorer/frmMantenimiento.h"

#include "../tools/TableValues.h"
#include "fixtures/PdbFixture.h"
#include "fixtures/TempDir.h"
#include "pdb/PdbStatus.h"
#include "pdb/format/FieldTypes.h"
#include "pdb/modDB.h"
#include "pdb/os/PdbOs.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/widgets/GridControl.h"
#include "support/ModalDialogs.h"
#include "support/RealKeys.h"
#include "support/ScriptedMessageBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

using support::PressKey;
using support::ShowActive;

// Name (String), Qty (Long), City (String), Code (String): four records with their own IDs and
// attributes, and one marked deleted, which no change may touch.
bool WriteTable(const QString& xPath) {
    // Code mixes numbers and letters, so a retype to Long converts some values and not others. The
    // last two arguments of AddRecord are the record's attributes and its unique ID.
    PdbFixture fixture;
    fixture.AddField(QStringLiteral("Name"), PdbFixture::String)
        .AddField(QStringLiteral("Qty"), PdbFixture::Long)
        .AddField(QStringLiteral("City"), PdbFixture::String)
        .AddField(QStringLiteral("Code"), PdbFixture::String);
    fixture.AddRecord({QStringLiteral("Ann"), 5, QStringLiteral("Oslo"), QStringLiteral("12")}, 0x01, 40);
    fixture.AddRecord({QStringLiteral("Bob"), -7, QStringLiteral("Rome"), QStringLiteral("x")}, 0x12, 17);
    // Attribute 0x80 marks the record as deleted. It stands between live ones, so a change that
    // lost it, or counted it as a record, would show in the checks.
    fixture.AddRecord({QStringLiteral("Old"), 1, QStringLiteral("Gone"), QStringLiteral("z")}, 0x80, 60);
    // The largest Long. It must come through a retype to String or Double without losing a digit.
    fixture.AddRecord({QStringLiteral("Cy"), 2147483647, QStringLiteral("Lima"), QStringLiteral("y")}, 0x40, 99);
    fixture.AddRecord({QStringLiteral("Di"), 0, QStringLiteral("Kyiv"), QStringLiteral("7")}, 0x03, 5);
    return fixture.Save(xPath);
}

// "Name:String,Qty:Long,..."
QString FieldsOf(const pdb::PdbTable& xTable) {
    // Puts the fields in one line of text, so a single comparison covers names, types and order,
    // and a failure prints the whole difference.
    QStringList fields;
    for (const pdb::PdbField& f : xTable.fields)
        fields << f.name + u':' + pdb::TypeName(f.type);
    return fields.join(u',');
}

// Every record's values, "a|b|c" each, joined by ";".
QString ValuesOf(const pdb::PdbTable& xTable) {
    // Covers xTable.records alone. Records marked deleted are kept in xTable.marked and do not
    // appear here.
    QStringList records;
    for (size_t i = 0; i < xTable.records.size(); ++i)
        records << RecordValues(xTable, i).join(u'|');
    return records.join(u';');
}

// Every record's unique ID and attributes in order, then those marked deleted with their bytes.
QString EntriesOf(const pdb::PdbTable& xTable) {
    // IDs are written in decimal and attributes in hexadecimal, so ID 17 with attributes 0x12
    // reads "17/12". Values of live records are left out on purpose: this text must be equal
    // before and after a change of fields.
    QStringList entries;
    for (const pdb::PdbRecord& r : xTable.records)
        entries << QStringLiteral("%1/%2").arg(r.id).arg(r.attributes, 0, 16);
    // The bytes of a deleted record are part of the text, since a design change must leave them as
    // they were and not convert them to the new fields.
    for (const pdb::PdbRecord& r : xTable.marked)
        entries << QStringLiteral("marked %1/%2 %3")
                       .arg(r.id)
                       .arg(r.attributes, 0, 16)
                       .arg(QString::fromLatin1(QByteArray(xTable.DataOf(r), r.length).toHex()));
    return entries.join(u' ');
}

// Answers the field window that the next command opens (a mnemonic presses its button a moment
// later): xName typed over the name when given, xType chosen with the arrow keys when given,
// then Enter.
void AnswerFieldWindow(QTimer& xTimer, const QString& xName, const QString& xType, bool* xSeen) {
    // The field window is modal and may block the code that opens it, so a timer answers from
    // within the window's own event loop. xTimer and xSeen must outlive the answer, as the
    // connected function refers to both.
    xTimer.setInterval(5);
    QObject::connect(&xTimer, &QTimer::timeout, [&xTimer, xName, xType, xSeen] {
        // No window yet, or a different one: the timer keeps running and looks again 5 ms later.
        auto* ask = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!ask || ask->objectName() != u"frmCampo")
            return;
        // Stopped before anything else, because the waits and key presses below run the event loop
        // and a further tick would answer the same window twice.
        xTimer.stop();
        *xSeen = true;
        // A failed check below ends the answer early: the window is then closed, not left waiting.
        struct Closer {
            QDialog* dialog;
            // Runs on each way out of the function. After a normal answer the window is already
            // hidden and nothing happens.
            ~Closer() {
                if (dialog->isVisible())
                    dialog->reject();
            }
        } closer{ask};
        // The keys below go to the application's focus widget, which belongs to this window only
        // once it is active.
        QApplication::setActiveWindow(ask);
        QVERIFY(QTest::qWaitForWindowActive(ask));
        auto* name = ask->findChild<QLineEdit*>(QStringLiteral("txtNombre"));
        auto* type = ask->findChild<QComboBox*>(QStringLiteral("cboTipo"));
        if (!xName.isEmpty()) {
            // The name must have the focus when the window opens. Ctrl+A then selects the old
            // name, so the typed one replaces it and is not added to it.
            QCOMPARE(QApplication::focusWidget(), name);
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(name, xName);
        }
        if (!xType.isEmpty()) {
            // The window may open with the focus already on the type, in which case a Tab would
            // leave it again.
            if (QApplication::focusWidget() != type)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), type);
            // Goes up to the first entry, which eight steps reach in a list of up to nine, and
            // then down until the text matches. The test on the index ends the loop at the last
            // entry if the type is not in the list.
            for (int i = 0; i < 8; ++i)
                QTest::keyClick(type, Qt::Key_Up);
            while (type->currentText() != xType && type->currentIndex() + 1 < type->count())
                QTest::keyClick(type, Qt::Key_Down);
        }
        // Enter goes to whichever control was used last, so the window must accept it from the
        // name and from the type.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    xTimer.start();
}

// Runs steps separated by ";" in the design window: "row N" (Home, then Down N times, in the
// list), "key K" (Insert, F2, Delete, CtrlUp, CtrlDown, AltT: on the focused control), "click
// BUTTON" (a mouse click), "dbl" (a double click on the current field). "> name|type" after a
// step answers the field window it opens.
void RunSteps(frmDiseno& xWindow, const QString& xSteps) {
    // For "key Insert > Email|String" the step is "key Insert" and the answer "Email|String",
    // split into name and type. Either part may be empty: "> |String" leaves the name alone, ">
    // Town|" the type.
    for (const QString& raw : xSteps.split(u';', Qt::SkipEmptyParts)) {
        const QString step = raw.section(u'>', 0, 0).trimmed();
        const QString answer = raw.section(u'>', 1).trimmed();
        const QString op = step.section(u' ', 0, 0);
        const QString arg = step.section(u' ', 1);
        // This flag and the timer are new for each step and live until its end, which covers the
        // time the answer may need.
        bool seen = false;
        QTimer answering;
        // Started before the step is carried out, since the step may not return until the window
        // it opens has been closed.
        if (!answer.isEmpty())
            AnswerFieldWindow(answering, answer.section(u'|', 0, 0), answer.section(u'|', 1), &seen);
        if (op == u"row") {
            // Home followed by N Downs makes the row independent of the current selection. N
            // counts from 0 in the list as the earlier steps have left it.
            xWindow.lvwCampos->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), xWindow.lvwCampos);
            PressKey(Qt::Key_Home);
            for (int i = 0; i < arg.toInt(); ++i)
                PressKey(Qt::Key_Down);
        } else if (op == u"key") {
            const QMap<QString, std::pair<int, Qt::KeyboardModifiers>> keys = {
                {QStringLiteral("Insert"), {Qt::Key_Insert, Qt::NoModifier}},
                {QStringLiteral("F2"), {Qt::Key_F2, Qt::NoModifier}},
                {QStringLiteral("Delete"), {Qt::Key_Delete, Qt::NoModifier}},
                {QStringLiteral("CtrlUp"), {Qt::Key_Up, Qt::ControlModifier}},
                {QStringLiteral("CtrlDown"), {Qt::Key_Down, Qt::ControlModifier}},
                {QStringLiteral("AltT"), {Qt::Key_T, Qt::AltModifier}}};
            // An unknown key name fails here, where the map would otherwise give key 0. As with
            // the other checks in this function, a failure ends RunSteps and not the test that
            // called it.
            QVERIFY2(keys.contains(arg), qPrintable(arg));
            PressKey(keys[arg].first, keys[arg].second);
        } else if (op == u"click") {
            auto* button = xWindow.findChild<QPushButton*>(arg);
            QVERIFY2(button, qPrintable(arg));
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (op == u"dbl") {
            // The item's rectangle is in the coordinates of the viewport, so the clicks go there
            // and not to the list itself.
            QTreeWidget* list = xWindow.lvwCampos;
            const QRect cell = list->visualItemRect(list->currentItem());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        } else {
            QFAIL(qPrintable(op));
        }
        // Waits, because a mnemonic may open the window after the key press has returned. Without
        // this a step whose window never came would pass unnoticed.
        if (!answer.isEmpty())
            QTRY_VERIFY2(seen, qPrintable(step + QStringLiteral(": no field window")));
        // The next step must not send its keys while the field window is open. Another modal
        // window is allowed, since the design window itself is one when opened from the explorer.
        QTRY_VERIFY(!QApplication::activeModalWidget() ||
                    QApplication::activeModalWidget()->objectName() != u"frmCampo");
    }
}

// Taken before a change and after its undo, so that the two lists can be compared.
QList<int> ColumnWidths(const platform::GridControl& xGrid) {
    QList<int> widths;
    for (int c = 0; c < xGrid.Cols(); ++c)
        widths << xGrid.ColWidth(c);
    return widths;
}

// Values of the four live records as WriteTable writes them. Changes that only rename or retype
// must give the same text again.
const QString kValues = QStringLiteral("Ann|5|Oslo|12;Bob|-7|Rome|x;Cy|2147483647|Lima|y;Di|0|Kyiv|7");

} // namespace

// Works on a new table for each test and each data row, since nearly all of them change or damage
// the file. Changes are made in the window through RunSteps and then judged from the file, decoded
// again from disk.
class TestFrmDiseno : public QObject {
    Q_OBJECT

    platform::ScriptedMessageBox box_;
    std::unique_ptr<TempDir> dir_;
    QString path_;
    QString entries_; // the records' IDs and attributes as written

    // Loads the file before showing the window and gives the list the focus, so the first key of a
    // test reaches it. A check that fails here returns to the calling test, which goes on although
    // it is already counted as failed.
    void Show(frmDiseno& xWindow) {
        QVERIFY(xWindow.Parametros(path_));
        QVERIFY(ShowActive(xWindow));
        xWindow.lvwCampos->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), xWindow.lvwCampos);
    }

    // Comparing the texts with an empty list shows that no box came up, and prints the unexpected
    // message if one did.
    QStringList BoxTexts() const {
        QStringList texts;
        for (const platform::MessageBoxCall& call : box_.calls)
            texts << call.text;
        return texts;
    }

private slots:
    void initTestCase() { platform::App().messageBox = &box_; }
    void init() {
        box_.calls.clear();
        box_.answers.clear();
        dir_ = std::make_unique<TempDir>();
        path_ = dir_->Path(QStringLiteral("people.pdb"));
        QVERIFY(WriteTable(path_));
        // The starting table is checked through the same functions that judge the result, so a
        // later difference comes from the change and not from the fixture.
        const auto table = DecodeFile(path_);
        QVERIFY(table);
        QCOMPARE(FieldsOf(*table), QStringLiteral("Name:String,Qty:Long,City:String,Code:String"));
        QCOMPARE(ValuesOf(*table), kValues);
        entries_ = EntriesOf(*table);
    }
    // The hook acts on the whole process. Clearing it here also covers a test that stopped early,
    // whose fault would otherwise hit the writes of the next one.
    void cleanup() { pdb::os::SetFaultHook({}); }

    // Each change by its key or button, then Enter: the file holds the new fields and values,
    // every record keeps its unique ID, attributes and place, the one marked deleted its bytes.
    void changeByKeys_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("shown"); // the list as the window shows it before Enter
        // Row 1 is Qty, so the new field takes index 2. Existing records get an empty String
        // there, seen as the two bars in "Ann|5||Oslo|12".
        QTest::newRow("add with Insert below the selected field")
            << "row 1; key Insert > Email|String"
            << "Name:String,Qty:Long,Email:String,City:String,Code:String"
            << "Ann|5||Oslo|12;Bob|-7||Rome|x;Cy|2147483647||Lima|y;Di|0||Kyiv|7"
            << "Name String ;Qty Long ;Email String new;City String ;Code String ";
        // Below the last row means at the end. A new Long is filled with 0 in each record.
        QTest::newRow("add a Long at the end with the button")
            << "row 3; click cmdAgregar > Visits|Long"
            << "Name:String,Qty:Long,City:String,Code:String,Visits:Long"
            << "Ann|5|Oslo|12|0;Bob|-7|Rome|x|0;Cy|2147483647|Lima|y|0;Di|0|Kyiv|7|0"
            << "Name String ;Qty Long ;City String ;Code String ;Visits Long new";
        QTest::newRow("rename with F2") << "row 2; key F2 > Town|"
                                        << "Name:String,Qty:Long,Town:String,Code:String" << kValues
                                        << "Name String ;Qty Long ;Town String was \"City\";Code String ";
        QTest::newRow("rename the first with a double click")
            << "row 0; dbl > Customer|"
            << "Customer:String,Qty:Long,City:String,Code:String" << kValues
            << "Customer String was \"Name\";Qty Long ;City String ;Code String ";
        QTest::newRow("remove with Delete") << "row 2; key Delete"
                                            << "Name:String,Qty:Long,Code:String"
                                            << "Ann|5|12;Bob|-7|x;Cy|2147483647|y;Di|0|7"
                                            << "Name String ;Qty Long ;Code String ";
        QTest::newRow("remove the first with the button") << "row 0; click cmdQuitar"
                                                          << "Qty:Long,City:String,Code:String"
                                                          << "5|Oslo|12;-7|Rome|x;2147483647|Lima|y;0|Kyiv|7"
                                                          << "Qty Long ;City String ;Code String ";
        QTest::newRow("move the last up with Ctrl+Up") << "row 3; key CtrlUp"
                                                       << "Name:String,Qty:Long,Code:String,City:String"
                                                       << "Ann|5|12|Oslo;Bob|-7|x|Rome;Cy|2147483647|y|Lima;Di|0|7|Kyiv"
                                                       << "Name String ;Qty Long ;Code String ;City String ";
        // Three clicks without choosing the row again: the selection must follow the moved field,
        // or the second click would move a different one.
        QTest::newRow("move the first to the end with the button")
            << "row 0; click cmdBajar; click cmdBajar; click cmdBajar"
            << "Qty:Long,City:String,Code:String,Name:String"
            << "5|Oslo|12|Ann;-7|Rome|x|Bob;2147483647|Lima|y|Cy;0|Kyiv|7|Di"
            << "Qty Long ;City String ;Code String ;Name String ";
        // The expected values are the unchanged text, because a Long converted to String reads as
        // the same digits, with the sign kept in -7.
        QTest::newRow("retype a Long to String with Alt+T")
            << "row 1; key AltT > |String"
            << "Name:String,Qty:String,City:String,Code:String" << kValues
            << "Name String ;Qty String Long to String;City String ;Code String ";
        QTest::newRow("retype a Long to Double with the button")
            << "row 1; click cmdTipo > |Double"
            << "Name:String,Qty:Double,City:String,Code:String" << kValues
            << "Name String ;Qty Double Long to Double;City String ;Code String ";
        // Each row number refers to the list at that moment. Email goes in at 2, Name becomes
        // Customer, and deleting row 3 removes City, leaving Customer, Qty, Email, Code. Ctrl+Up
        // then puts Email before Qty, so row 2 is Qty when it is retyped.
        QTest::newRow("add, rename, remove, move and retype in one write")
            << "row 1; key Insert > Email|String; row 0; key F2 > Customer|; row 3; key Delete; row 2; key CtrlUp;"
               "row 2; click cmdTipo > |String"
            << "Customer:String,Email:String,Qty:String,Code:String"
            << "Ann||5|12;Bob||-7|x;Cy||2147483647|y;Di||0|7"
            << "Customer String was \"Name\";Email String new;Qty String Long to String;Code String ";
    }
    void changeByKeys() {
        QFETCH(QString, steps);
        QFETCH(QString, fields);
        QFETCH(QString, values);
        QFETCH(QString, shown);
        frmDiseno window;
        Show(window);
        RunSteps(window, steps);
        QStringList rows;
        for (int i = 0; i < window.lvwCampos->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = window.lvwCampos->topLevelItem(i);
            // Joins name, type and note. A field without a note ends in a blank, which is why the
            // expected texts have "String ;" in them.
            rows << item->text(0) + u' ' + item->text(1) + u' ' + item->text(2);
        }
        QCOMPARE(rows.join(u';'), shown);
        QCOMPARE(BoxTexts(), QStringList());

        const QByteArray before = TempDir::ReadAll(path_);
        // A step may have left the focus on a button. The list gets it back, so that Enter is sent
        // from the list in each case.
        window.lvwCampos->setFocus();
        PressKey(Qt::Key_Return);
        QCOMPARE(BoxTexts(), QStringList());
        QVERIFY(window.IsChanged());
        QVERIFY(!window.isVisible());
        // Guards against a window that reports a change without having written one.
        QVERIFY(TempDir::ReadAll(path_) != before);
        const auto table = DecodeFile(path_);
        QVERIFY(table);
        QCOMPARE(FieldsOf(*table), fields);
        QCOMPARE(ValuesOf(*table), values);
        // Compared with the text taken before the change, so IDs, attributes, order and the
        // deleted record's bytes are all covered at once.
        QCOMPARE(EntriesOf(*table), entries_);
        QCOMPARE(modDB::CurrentHandle(), 0);
    }

    // Names the format refuses and the last field's removal are refused as they are asked for;
    // nothing is added to the changes.
    void refusedChange_data() {
        // Some messages are given only as far as the part that matters, since the test compares
        // the beginning of the text.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("message");
        QTest::newRow("a name in use") << "row 0; key F2 > City|"
                                       << "The change cannot be made: rename \"Name\" to \"City\": a field is already "
                                          "named \"City\"";
        // Nothing is typed for an empty name, so the new field is confirmed with none. It would go
        // below row 0, and the message counts places from 1, hence "at 2".
        QTest::newRow("an empty name") << "row 0; key Insert > |Long"
                                       << "The change cannot be made: add \"\":Long at 2: ";
        QTest::newRow("a comma in the name") << "row 0; key Insert > a,b|Long"
                                             << "The change cannot be made: add ";
        // The table has four fields: three deletions succeed and the fourth is refused.
        QTest::newRow("the last field") << "row 0; key Delete; key Delete; key Delete; key Delete"
                                        << "A table keeps at least one field.";
    }
    void refusedChange() {
        QFETCH(QString, steps);
        QFETCH(QString, message);
        frmDiseno window;
        Show(window);
        RunSteps(window, steps);
        QCOMPARE(box_.calls.size(), 1);
        QVERIFY2(box_.calls[0].text.startsWith(message), qPrintable(box_.calls[0].text));
        QCOMPARE(box_.calls[0].icon, int(platform::vbExclamation));
        QVERIFY(window.lvwCampos->topLevelItemCount() >= 1);
        // One field left means the row with the deletions, whose three accepted changes must still
        // be listed. In the other rows the refused change was the first, so the list must be
        // empty.
        QCOMPARE(int(window.Changes().size()), window.lvwCampos->topLevelItemCount() == 1 ? 3 : 0);
    }

    // Code (String) to Long: "x" and "y" do not convert. The window lists them before anything
    // is written; Enter asks, No writes nothing and leaves the window open, Yes puts 0 there.
    void unconvertedValues_data() {
        // The answer is queued for the question that Enter brings up.
        QTest::addColumn<int>("answer");
        QTest::newRow("No writes nothing") << int(platform::vbNo);
        QTest::newRow("Yes writes the defaults") << int(platform::vbYes);
    }
    void unconvertedValues() {
        QFETCH(int, answer);
        frmDiseno window;
        Show(window);
        QCOMPARE(window.txtConversion->toPlainText(), QStringLiteral("No field changes type."));
        RunSteps(window, QStringLiteral("row 3; key AltT > |Long"));
        // The records are counted from 1 without the deleted one: "y" is record 3 although a
        // deleted record lies before it in the file. That record's "z" is not reported either.
        QCOMPARE(window.txtConversion->toPlainText(),
                 QStringLiteral("2 values of \"Code\" do not convert from String to Long: record 2 (unique ID 17) "
                                "\"x\", record 3 (unique ID 99) \"y\""));
        // Choosing the type only fills the report. The question must wait until Enter asks for the
        // write.
        QCOMPARE(BoxTexts(), QStringList());

        const QByteArray before = TempDir::ReadAll(path_);
        box_.answers = {answer};
        window.lvwCampos->setFocus();
        PressKey(Qt::Key_Return);
        QCOMPARE(box_.calls.size(), 1);
        QVERIFY2(
            box_.calls[0].text.startsWith(QStringLiteral("2 values do not convert to the new type of their field")),
            qPrintable(box_.calls[0].text));
        QCOMPARE(box_.calls[0].buttons, int(platform::vbYesNo));
        // After No the changes must still be in the open window and the file must have its old
        // bytes.
        if (answer == platform::vbNo) {
            QVERIFY(window.isVisible());
            QVERIFY(!window.IsChanged());
            QCOMPARE(TempDir::ReadAll(path_), before);
            return;
        }
        QVERIFY(!window.isVisible());
        QVERIFY(window.IsChanged());
        const auto table = DecodeFile(path_);
        QVERIFY(table);
        QCOMPARE(FieldsOf(*table), QStringLiteral("Name:String,Qty:Long,City:String,Code:Long"));
        // Only "x" and "y" become 0. "12" and "7" are converted, and the other fields keep their
        // values.
        QCOMPARE(ValuesOf(*table), QStringLiteral("Ann|5|Oslo|12;Bob|-7|Rome|0;Cy|2147483647|Lima|0;Di|0|Kyiv|7"));
        QCOMPARE(EntriesOf(*table), entries_);
    }

    // The file refuses the write: the window says why, stays open, and the file is as it was.
    void refusedWrite_data() {
        // Each row makes the write fail in a different way. The reason is taken from DbStatusText,
        // so the test follows the wording used there.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only file") << "read-only" << pdb::DbStatusText(pdb::dbErrReadOnly);
        QTest::newRow("changed by another program since it was read")
            << "changed" << pdb::DbStatusText(pdb::dbErrChanged);
        QTest::newRow("the replace fails") << "rename" << pdb::DbStatusText(pdb::dbErrIO);
    }
    void refusedWrite() {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        frmDiseno window;
        Show(window);
        // Two valid changes, so that the refusal can only come from the file and not from the
        // design.
        RunSteps(window, QStringLiteral("row 1; key Insert > Email|String; row 2; key AltT > |String"));
        if (fault == u"read-only") {
            QVERIFY(QFile::setPermissions(path_, QFile::ReadOwner));
        } else if (fault == u"changed") {
            // Another program writes the same fields and records, with one value changed.
            PdbFixture other;
            // The table written here has two fields and one record, so its bytes are no longer
            // those the window read.
            other.AddField(QStringLiteral("Name"), PdbFixture::String)
                .AddField(QStringLiteral("Qty"), PdbFixture::Long);
            other.AddRecord({QStringLiteral("Zed"), 1});
            QVERIFY(other.Save(path_));
        } else {
            // The hook is asked at each step of a write and returns true for the one that has to
            // fail. The earlier steps run normally, so the failure comes at the point where the
            // new file would replace the old.
            pdb::os::SetFaultHook([](pdb::os::WriteStep xStep) { return xStep == pdb::os::WriteStep::Rename; });
        }
        // Read after the fault is set up, because the row "changed" has just rewritten the file,
        // and it is that version which must survive.
        const QByteArray before = TempDir::ReadAll(path_);
        window.lvwCampos->setFocus();
        PressKey(Qt::Key_Return);
        // Removed before the checks, so the fault lasts for the one write under test.
        pdb::os::SetFaultHook({});
        QCOMPARE(box_.calls.size(), 1);
        QVERIFY2(box_.calls[0].text.startsWith(QStringLiteral("The design was not changed.\n\n") + reason),
                 qPrintable(box_.calls[0].text));
        QCOMPARE(box_.calls[0].icon, int(platform::vbExclamation));
        QVERIFY(window.isVisible());
        QVERIFY(!window.IsChanged());
        QCOMPARE(TempDir::ReadAll(path_), before);
        QCOMPARE(modDB::CurrentHandle(), 0);
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
    }

    // Escape closes the window and writes nothing, whatever was changed in it.
    void escapeWritesNothing() {
        // Both steps are accepted by the window, so there are pending changes for Escape to drop.
        const QByteArray before = TempDir::ReadAll(path_);
        frmDiseno window;
        Show(window);
        RunSteps(window, QStringLiteral("row 1; key Insert > Email|String; row 0; key Delete"));
        PressKey(Qt::Key_Escape);
        QVERIFY(!window.isVisible());
        QVERIFY(!window.IsChanged());
        QCOMPARE(TempDir::ReadAll(path_), before);
    }

    // From the explorer: Table > Design by the menu's key, a field added and a Long made a
    // String, Enter; the grid shows the new fields, Ctrl+Z puts the file's old bytes back and
    // Ctrl+Y the changed ones.
    void designFromTheExplorerUndoRedo() {
        // Kept as bytes and not as decoded values, because the undo must restore the file exactly.
        const QByteArray original = TempDir::ReadAll(path_);
        frmMantenimiento explorer;
        QVERIFY(ShowActive(explorer));
        explorer.OpenPDB(path_);
        // The header row and four live records. The deleted one is not shown in the grid.
        QCOMPARE(explorer.grdPDB->Rows(), 5);
        const QList<int> widths = ColumnWidths(*explorer.grdPDB);
        explorer.grdPDB->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), explorer.grdPDB);
        QVERIFY(explorer.mnutable->actions().contains(explorer.mnutabDesign));
        QVERIFY(explorer.mnutabDesign->isEnabled());

        // Opens the menu first, so that the plain letter sent below is taken as the mnemonic of
        // the menu entry.
        explorer.mnutable->popup(explorer.mapToGlobal(QPoint(10, 10)));
        QTRY_COMPARE(QApplication::activePopupWidget(), explorer.mnutable);
        // The first function opens the design window and the second works in it while it is open.
        // The result is the number of windows answered, and 1 shows that the function with the
        // steps did run.
        const int opened =
            support::RunWithDialogs([] { PressKey(Qt::Key_E); }, {[](QDialog* xShown) {
                                        auto* window = qobject_cast<frmDiseno*>(xShown);
                                        QVERIFY(window);
                                        QVERIFY(QTest::qWaitForWindowActive(window));
                                        window->lvwCampos->setFocus();
                                        // Email is added below the last field, which leaves Qty in
                                        // row 1 for the second step.
                                        RunSteps(*window, QStringLiteral("row 3; key Insert > Email|String;"
                                                                         "row 1; key AltT > |String"));
                                        window->lvwCampos->setFocus();
                                        PressKey(Qt::Key_Return);
                                    }});
        QCOMPARE(opened, 1);
        QCOMPARE(BoxTexts(), QStringList());
        // The bytes after the change, against which the redo is checked further down.
        const QByteArray changed = TempDir::ReadAll(path_);
        const auto table = DecodeFile(path_);
        QVERIFY(table);
        QCOMPARE(FieldsOf(*table), QStringLiteral("Name:String,Qty:String,City:String,Code:String,Email:String"));
        QCOMPARE(EntriesOf(*table), entries_);
        QCOMPARE(explorer.grdPDB->Cols(), 5);
        // Row 0 holds the field names. Cell (1, 1) is the first record's Qty, which reads the same
        // now that it is a String.
        QCOMPARE(explorer.grdPDB->TextMatrix(0, 4), QStringLiteral("Email"));
        QCOMPARE(explorer.grdPDB->TextMatrix(1, 1), QStringLiteral("5"));
        QCOMPARE(explorer.mnurecUndo->text(), QStringLiteral("&Undo Design Change"));

        // The shortcuts are sent from the grid, as a user would press them after the window has
        // closed.
        explorer.grdPDB->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), explorer.grdPDB);
        PressKey(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(BoxTexts(), QStringList());
        // Undo restores the file first of all. The grid must follow it, and lose the fifth column
        // again.
        QCOMPARE(TempDir::ReadAll(path_), original);
        QCOMPARE(explorer.grdPDB->Cols(), 4);
        QCOMPARE(explorer.grdPDB->TextMatrix(0, 3), QStringLiteral("Code"));
        QCOMPARE(ColumnWidths(*explorer.grdPDB), widths); // fitted to the fields again, as at the open
        QCOMPARE(explorer.mnurecRedo->text(), QStringLiteral("&Redo Design Change"));

        PressKey(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(BoxTexts(), QStringList());
        // Redo must give the same bytes as the first write, not just equal fields and values.
        QCOMPARE(TempDir::ReadAll(path_), changed);
        QCOMPARE(explorer.grdPDB->Cols(), 5);
        QCOMPARE(modDB::CurrentHandle(), 0);
    }

    // An undo over a file another program changed since is refused, and the file stays theirs.
    void undoRefusedAfterAnotherWrite() {
        frmMantenimiento explorer;
        QVERIFY(ShowActive(explorer));
        explorer.OpenPDB(path_);
        explorer.grdPDB->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), explorer.grdPDB);
        // The toolbar's command is the second way into the design window, beside the menu used in
        // the test above.
        support::RunWithDialogs([&explorer] { explorer.tlbOpciones_ButtonClick(QStringLiteral("Disenar")); },
                                {[](QDialog* xShown) {
                                    auto* window = qobject_cast<frmDiseno*>(xShown);
                                    QVERIFY(window);
                                    RunSteps(*window, QStringLiteral("row 0; key Delete"));
                                    window->lvwCampos->setFocus();
                                    PressKey(Qt::Key_Return);
                                }});
        // Name is gone and three fields are left. This shows that the design was written, so there
        // is something to undo.
        QCOMPARE(DecodeFile(path_)->fields.size(), size_t(3));
        PdbFixture other; // another program's write
        other.AddField(QStringLiteral("Name"), PdbFixture::String);
        other.AddRecord({QStringLiteral("Zed")});
        // Replaces the file after the explorer's own write, so its content no longer matches what
        // the undo step expects to find.
        QVERIFY(other.Save(path_));
        const QByteArray theirs = TempDir::ReadAll(path_);
        explorer.grdPDB->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), explorer.grdPDB);
        PressKey(Qt::Key_Z, Qt::ControlModifier);
        // One box with the status for a changed file, and no other message. The comparison below
        // then shows that the other program's bytes were not replaced.
        QCOMPARE(BoxTexts(), QStringList{pdb::DbStatusText(pdb::dbErrChanged)});
        QCOMPARE(TempDir::ReadAll(path_), theirs);
    }
};

// The test needs a real QApplication for its windows, focus and key events, and this macro creates
// it.
QTEST_MAIN(TestFrmDiseno)
#include "test_frmDiseno.moc"
