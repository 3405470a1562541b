// The update value dialog on real files: what it shows, what it writes, and every way it
// reports that nothing was written.
#include "explorer/frmActualizarValor.h"

#include "fixtures/PdbFixture.h"
#include "fixtures/TempDir.h"
#include "pdb/TextForms.h"
#include "pdb/modDB.h"
#include "pdb/os/PdbOs.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "support/ModalDialogs.h"
#include "support/ScratchTable.h"
#include "support/ScriptedMessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// The accent is an acute (U+00B4), not an apostrophe, and the lines end in CR LF. The text stops
// after a line break because acceptWrites appends the type's range sentence to it, so a refused
// Int must read as this constant followed by "An Int holds whole numbers from -32,768 to 32,767."
const QString kUpdateFailed =
    QStringLiteral("The record can\u00B4t be updated.\r\nPlease, check the value assigned.\r\n");
// This text and those below are compared whole with what the message box received, so a change of
// wording in the program has to be repeated here.
const QString kReadOnly = QStringLiteral("The database file or its folder is read-only.");
const QString kNotWritten = QStringLiteral("The database file could not be written.");
const QString kNotExist = QStringLiteral("The selected file does not exist");
const QString kNotPdb = QStringLiteral("The file selected isn\u00B4t a PDB");
const QString kRecordGone = QStringLiteral("The record is no longer in the file.");
const QString kRecordTooLong = QStringLiteral("The record would be longer than 65,535 bytes.");

// One record of every type, in this field order.
const QStringList kFieldNames = {QStringLiteral("Name"),  QStringLiteral("Qty"),   QStringLiteral("When"),
                                 QStringLiteral("Ok"),    QStringLiteral("Small"), QStringLiteral("Big"),
                                 QStringLiteral("Ratio"), QStringLiteral("Exact")};

// Writes the table and returns its name without ".pdb", as the explorer hands it on.
PdbFixture TableFixture() {
    // Nothing is saved here: the fixture goes back by value and init() hands it to the
    // ScratchTable, which supplies the path the tests use.
    PdbFixture fixture;
    // The order must match kFieldNames, because the tests address fields by their zero-based
    // position: 1 is Qty, 6 is Ratio, 7 is Exact.
    fixture.AddField(QStringLiteral("Name"), PdbFixture::String)
        .AddField(QStringLiteral("Qty"), PdbFixture::Int)
        .AddField(QStringLiteral("When"), PdbFixture::Date)
        .AddField(QStringLiteral("Ok"), PdbFixture::Boolean)
        .AddField(QStringLiteral("Small"), PdbFixture::Byte)
        .AddField(QStringLiteral("Big"), PdbFixture::Long)
        .AddField(QStringLiteral("Ratio"), PdbFixture::Single)
        .AddField(QStringLiteral("Exact"), PdbFixture::Double);
    // The last argument is the record identifier the tests ask for. Most edits go to record 10, so
    // its values (1, 7, 100000, 0.5, 0.1) are the texts expected back when an update is refused.
    fixture.AddRecord({QStringLiteral("first"), 1, 46000.0, true, 7, 100000, 0.5f, 0.1}, 0, 10);
    // Record 20 is the neighbour that must survive: acceptWrites checks that its Name is still
    // "second" after record 10 was edited.
    fixture.AddRecord({QStringLiteral("second"), 2, 46001.5, false, 8, -5, 2.25f, -2.5}, 0, 20);
    return fixture;
}

// The record line of the record with that identifier, split into its fields.
QStringList ReadRecord(const QString& xPDB, qint32 xRecordID) {
    // The list stays empty when the file does not open or has no such record. Callers read it with
    // value(), which gives an empty string past the end, so a missing record shows as a failed
    // comparison and not as an index out of range.
    QStringList fields;
    if (!modDB::OpenDatabase(xPDB))
        return fields;
    // The position starts at -1, before the first record, and is handed to ReadRecordLine again on
    // each pass; an identifier of -1 ends the loop.
    qint16 first = -1;
    QString line;
    // The scan goes on to the end after a match, so with a repeated identifier the later record
    // would win. Splitting at tabs relies on the field texts holding none, which is so for the
    // values typed in these tests.
    for (qint32 id; (id = modDB::ReadRecordLine(first, line, QStringLiteral("\t"))) != -1;) {
        if (id == xRecordID)
            fields = line.split(QLatin1Char('\t'));
    }
    // The close brings the engine back to no open database. Tests that check CurrentHandle() do so
    // before calling ReadRecord, since this open and close would hide a handle the dialog had left
    // behind.
    modDB::CloseDatabase();
    return fields;
}

using support::ExecWith;

} // namespace

// Runs the dialog against a fresh two-record table for each data row. A test hands the dialog a
// path, record, field and old value through Parametros, then accepts or leaves, either by calling
// ButtonClick directly or by sending keys while ExecWith runs the dialog modally. The outcome is
// checked from three sides: the dialog's results, the messages caught by the shared scripted box,
// and the file, read back through the engine or compared byte for byte with the copy kept at the
// start.
class TestFrmActualizarValor : public QObject {
    Q_OBJECT

private slots:
    // The application context keeps a plain pointer, so the box has to be a member that lives as
    // long as the tests; a local would be gone before the first dialog reported anything.
    void initTestCase() { platform::App().messageBox = &box_; }
    // Qt Test calls this before every test function and every data row, so no row sees an earlier
    // row's edits or messages. The message counts in the tests rely on the cleared list.
    void init() {
        box_.calls.clear();
        box_.answers.clear();
        table_ = std::make_unique<support::ScratchTable>(TableFixture(), QStringLiteral("table"));
        // A failed check here makes Qt Test skip the test body, so no dialog is run on a table
        // that was not written.
        QVERIFY(table_->IsValid());
        pdb_ = table_->Pdb();
        original_ = table_->Original();
    }
    // Qt Test runs this even when a comparison has failed and left the test early. That is why the
    // locale is put back here: a failed de_DE row would otherwise leave its decimal comma to the
    // tests after it.
    void cleanup() {
        table_.reset();
        QLocale::setDefault(QLocale::system());
    }

    void showsFieldAndValue_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("shownInBox");
        // The same input is expected in two forms: the old-value label keeps the spaces, the edit
        // box gets the trimmed text.
        QTest::newRow("String with spaces around") << 0 << "  first  "
                                                   << "String"
                                                   << "first";
        QTest::newRow("Int") << 1 << "1"
                             << "Int"
                             << "1";
        // "x" is no date and not what the record holds. The row passes because the dialog shows
        // the value its caller gives and takes just the field's name and type from the file.
        QTest::newRow("Date") << 2 << "x"
                              << "Date"
                              << "x";
        QTest::newRow("Boolean") << 3 << "True"
                                 << "Boolean"
                                 << "True";
        QTest::newRow("Single") << 6 << " 0.5"
                                << "Single"
                                << "0.5";
    }
    void showsFieldAndValue() {
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(QString, type);
        QFETCH(QString, shownInBox);
        frmActualizarValor dialog;
        dialog.Parametros(pdb_, 10, field, value);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Update value"));
        QCOMPARE(dialog.lblTipo->text(), type);
        QCOMPARE(dialog.fraValores->title(), kFieldNames.at(field));
        QCOMPARE(dialog.lblValorAnterior->text(), value);
        QCOMPARE(dialog.txtValorNuevo->text(), shownInBox);
        // The whole text starts out selected, so the first key typed or a paste replaces the old
        // value. fileFailureSaysWhy and longText depend on this.
        QCOMPARE(dialog.txtValorNuevo->selectedText(), shownInBox);
        // -1 and an empty value are the results for "nothing written"; the tests for refused and
        // abandoned edits look for the same pair.
        QCOMPARE(dialog.NewRecordID(), -1);
        QCOMPARE(dialog.NewValue(), QString());
        // Parametros must not leave the database open after reading the field's name and type;
        // handle 0 means none is open.
        QCOMPARE(modDB::CurrentHandle(), 0);
    }

    // A path that does not open is no error at this stage: the type label and frame title keep
    // their design-time texts, the old value is still shown, and no message appears.
    void placeholdersWhenFileDoesNotOpen() {
        frmActualizarValor dialog;
        dialog.Parametros(table_->Folder().Path(QStringLiteral("missing")), 10, 0, QStringLiteral("v"));
        QCOMPARE(dialog.lblTipo->text(), QStringLiteral("[Tipo Campo]"));
        QCOMPARE(dialog.fraValores->title(), QStringLiteral("Values"));
        QCOMPARE(dialog.lblValorAnterior->text(), QStringLiteral("v"));
        QCOMPARE(box_.calls.size(), 0);
    }

    void acceptWrites_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("fileText");
        QTest::addColumn<QString>("holds"); // the message's last line when the value does not convert
        const QString intHolds = QStringLiteral("An Int holds whole numbers from -32,768 to 32,767.");
        QTest::newRow("String kept as typed") << 0 << "  new name  " << true << "new name" << QString();
        QTest::newRow("Int") << 1 << "123" << true << "123" << QString();
        // 12.5 lies midway between 12 and 13 and goes to the even one, 12. Rounding half up would
        // store 13.
        QTest::newRow("Int rounds half to even") << 1 << "12.5" << true << "12" << QString();
        // In the refused rows the expected text is what the fixture put in the file, here 1. It
        // differs from the "old" given to Parametros, so the check really reads the file.
        QTest::newRow("int above range") << 1 << "40000" << false << "1" << intHolds;
        QTest::newRow("Int not a number") << 1 << "abc" << false << "1" << intHolds;
        QTest::newRow("Date") << 2 << "2026-12-17 14:05:00" << true
                              << textforms::FormatDate(textforms::MakeDate(2026, 12, 17, 14, 5, 0)) << QString();
        QTest::newRow("Date not a date")
            << 2 << "someday" << false << textforms::FormatDate(46000.0)
            << "A Date holds a date and time from the year 100 to the year 9999, written as the grid shows them.";
        QTest::newRow("Boolean in any case") << 3 << " tRuE " << true << "True" << QString();
        // A Boolean has no refused row: "true" in any case and with spaces around it becomes True,
        // and "yes" is stored as False without a message.
        QTest::newRow("Boolean other text is false") << 3 << "yes" << true << "False" << QString();
        QTest::newRow("Byte") << 4 << "255" << true << "255" << QString();
        QTest::newRow("byte 256") << 4 << "256" << false << "7"
                                  << "A Byte holds whole numbers from 0 to 255.";
        QTest::newRow("Long negative") << 5 << "-70000" << true << "-70000" << QString();
        QTest::newRow("long past its range") << 5 << "2147483648" << false << "100000"
                                             << "A Long holds whole numbers from -2,147,483,648 to 2,147,483,647.";
        QTest::newRow("Single") << 6 << "1.5" << true << "1.5" << QString();
        // A Single cannot hold 123456789; the nearest one is 123456792, which to eight digits
        // reads 1.2345679E+08. Lost precision is accepted, unlike a value out of range.
        QTest::newRow("Single past seven digits") << 6 << "123456789" << true << "1.2345679E+08" << QString();
        QTest::newRow("single not a number")
            << 6 << "half" << false << "0.5"
            << QStringLiteral("A Single holds numbers from -3%1402823E+38 to 3%1402823E+38, to seven digits.")
                   .arg(QLocale().decimalPoint());
        QTest::newRow("Double") << 7 << "3.14159265358979" << true << "3.14159265358979" << QString();
        QTest::newRow("Double not a number")
            << 7 << "abc" << false << "0.1"
            << QStringLiteral("A Double holds numbers from -1%1797693134862316E+308 to 1%1797693134862316E+308, to "
                              "fifteen digits.")
                   .arg(QLocale().decimalPoint());
    }

    // Single and Double values as typed in the locale, both ends of their ranges and a zero's sign
    // included: past an end the update fails and the file keeps its value.
    void realNumbersAsTyped_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("fileText");
        // About 1.23E+41, written without an exponent. It is beyond a Single (about 3.4E+38) and
        // far beyond a Long, so a long run of digits must be refused just as 1e39 is.
        const QString digits42 = QStringLiteral("123456789012345678901234567890123456789012");
        QTest::newRow("Single 1e39") << "en_US" << 6 << "1e39" << false << "0.5";
        QTest::newRow("Single -3.5e38") << "en_US" << 6 << "-3.5e38" << false << "0.5";
        // The largest Single is about 3.40282347E+38, and values up to about 3.40282357E+38 still
        // round down to it. 3.4028236E+38 is past that point and is refused, while 3.4028235E+38
        // below is accepted.
        QTest::newRow("Single just past the largest") << "en_US" << 6 << "3.4028236E+38" << false << "0.5";
        QTest::newRow("Single 42 digits") << "en_US" << 6 << digits42 << false << "0.5";
        QTest::newRow("Single largest") << "en_US" << 6 << "3.4028235E+38" << true << "3.4028235E+38";
        // Minus zero equals zero as a number, so only the text read back can show that the sign
        // was kept.
        QTest::newRow("Single minus zero") << "en_US" << 6 << "-0" << true << "-0";
        // A refused de_DE row expects "0,5" although the file is unchanged: the record is read
        // back as text in the same locale, which writes the stored 0.5 with a comma.
        QTest::newRow("de_DE Single -3,5E+38") << "de_DE" << 6 << "-3,5E+38" << false << "0,5";
        QTest::newRow("de_DE Single 42 digits") << "de_DE" << 6 << digits42 << false << "0,5";
        QTest::newRow("de_DE Single most negative") << "de_DE" << 6 << "-3,4028235E+38" << true << "-3,4028235E+38";
        QTest::newRow("Double largest") << "en_US" << 7 << "1.7976931348623157E+308" << true
                                        << "1.7976931348623157E+308";
        // The same edge for a Double: the largest is 1.7976931348623157E+308, and a last digit of
        // 9 is more than half a step above it, so it does not round back into range.
        QTest::newRow("Double just past the largest") << "en_US" << 7 << "1.7976931348623159E+308" << false << "0.1";
        QTest::newRow("Double minus zero") << "en_US" << 7 << "-0" << true << "-0";
        QTest::newRow("de_DE Double") << "de_DE" << 7 << "-2,5E-300" << true << "-2,5E-300";
        QTest::newRow("de_DE Double past the end") << "de_DE" << 7 << "-1,8E+308" << false << "0,1";
        QTest::newRow("de_DE Long 42 digits") << "de_DE" << 5 << digits42 << false << "100000";
    }
    void realNumbersAsTyped() {
        QFETCH(QString, locale);
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(bool, written);
        QFETCH(QString, fileText);
        // Set before the dialog is built and left in place through ReadRecord, so that typing,
        // conversion and reading back use one decimal sign. cleanup() restores the system locale.
        QLocale::setDefault(QLocale(locale));
        frmActualizarValor dialog;
        dialog.Parametros(pdb_, 10, field, QStringLiteral("old"));
        dialog.txtValorNuevo->setText(typed);
        dialog.ButtonClick(QStringLiteral("Aceptar"));
        QCOMPARE(ReadRecord(pdb_, 10).value(field), fileText);
        QCOMPARE(dialog.NewRecordID(), written ? 10 : -1);
        QCOMPARE(box_.calls.size(), written ? 0 : 1);
        // The field's text alone could hide a rewrite with the same value; comparing the whole
        // file shows that a refusal touched no byte.
        if (!written)
            QCOMPARE(TempDir::ReadAll(pdb_ + QStringLiteral(".pdb")), original_);
    }

    // A two-digit year is 2000 to 2029 for 00 to 29 and 1930 to 1999 for 30 to 99.
    void twoDigitYears_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("year");
        QTest::newRow("en_US 24") << "en_US"
                                  << "3/15/24" << 2024;
        // 29 and 30 are the two sides of the window's edge: one step in the typed year goes from
        // 2029 back to 1930.
        QTest::newRow("en_US 29") << "en_US"
                                  << "3/15/29" << 2029;
        QTest::newRow("en_US 30") << "en_US"
                                  << "3/15/30" << 1930;
        // The same 15 March as in the en_US rows, with the day first. Since 15 cannot be a month,
        // reading the parts in the wrong order could not give the expected date.
        QTest::newRow("de_DE 24") << "de_DE"
                                  << "15.03.24" << 2024;
        QTest::newRow("de_DE 00") << "de_DE"
                                  << "15.03.00" << 2000;
        QTest::newRow("de_DE 99") << "de_DE"
                                  << "15.03.99" << 1999;
    }
    void twoDigitYears() {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(int, year);
        QLocale::setDefault(QLocale(locale));
        frmActualizarValor dialog;
        dialog.Parametros(pdb_, 10, 2, QStringLiteral("old"));
        dialog.txtValorNuevo->setText(typed);
        dialog.ButtonClick(QStringLiteral("Aceptar"));
        QCOMPARE(box_.calls.size(), 0);
        // The expected text is formatted under the row's own locale, like the text read back, so
        // the comparison depends on the date and not on how the locale writes it. No time was
        // typed, so midnight is expected.
        QCOMPARE(ReadRecord(pdb_, 10).value(2), textforms::FormatDate(textforms::MakeDate(year, 3, 15, 0, 0, 0)));
    }
    void acceptWrites() {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(bool, written);
        QFETCH(QString, fileText);
        QFETCH(QString, holds);
        frmActualizarValor dialog;
        dialog.Parametros(pdb_, 10, field, QStringLiteral("old"));
        dialog.txtValorNuevo->setText(typed);
        dialog.ButtonClick(QStringLiteral("Aceptar"));

        // Checked before ReadRecord, which opens and closes the database itself. Handle 0 is
        // required after a refusal as well as after a write.
        QCOMPARE(modDB::CurrentHandle(), 0);
        QCOMPARE(ReadRecord(pdb_, 10).value(field), fileText);
        QCOMPARE(ReadRecord(pdb_, 20).value(0), QStringLiteral("second"));
        if (written) {
            QCOMPARE(box_.calls.size(), 0);
            QCOMPARE(dialog.NewRecordID(), 10);
            QCOMPARE(dialog.NewValue(), fileText); // as the file holds it, not as typed
        } else {
            QCOMPARE(box_.calls.size(), 1);
            QCOMPARE(box_.calls[0].text, kUpdateFailed + holds);
            QCOMPARE(box_.calls[0].title, QStringLiteral("Update value"));
            QCOMPARE(box_.calls[0].icon, int(platform::vbExclamation));
            QCOMPARE(box_.calls[0].buttons, int(platform::vbOKOnly));
            QCOMPARE(dialog.NewRecordID(), -1);
            QCOMPARE(dialog.NewValue(), QString());
            QCOMPARE(TempDir::ReadAll(pdb_ + QStringLiteral(".pdb")), original_);
        }
    }

    // Every way of leaving without "Aceptar" writes nothing, and the results keep their start values.
    void leavingWritesNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancelar button") << "Cancelar";
        QTest::newRow("Escape key") << "Escape";
        QTest::newRow("close box") << "close";
        QTest::newRow("Tab to the Cancel picture, Enter") << "Tab Enter";
        QTest::newRow("Tab to the Cancel picture, Space") << "Tab Space";
    }
    void leavingWritesNothing() {
        QFETCH(QString, how);
        frmActualizarValor dialog;
        dialog.Parametros(pdb_, 10, 1, QStringLiteral("1"));
        const bool stillOpen = ExecWith(dialog, [how](QWidget* xModal) {
            auto* d = qobject_cast<frmActualizarValor*>(xModal);
            QVERIFY(d);
            // A valid value that differs from the stored 1, so a write on the way out would show
            // in the file.
            d->txtValorNuevo->setText(QStringLiteral("99"));
            if (how == u"Cancelar")
                d->ButtonClick(how);
            else if (how == u"Escape")
                QTest::keyClick(d->txtValorNuevo, Qt::Key_Escape);
            else if (how.startsWith(u"Tab")) {
                // Until the window is active there may be no focus widget to send the keys to.
                QVERIFY(QTest::qWaitForWindowActive(d));
                // Focus starts in the text box. It is asked for again before each key because
                // every Tab moves it.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // the Confirm picture
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // the Cancel picture
                QTest::keyClick(QApplication::focusWidget(), how.endsWith(u"Enter") ? Qt::Key_Return : Qt::Key_Space);
            } else
                d->close();
        });
        QCOMPARE(stillOpen, false);
        QCOMPARE(dialog.NewRecordID(), -1);
        QCOMPARE(dialog.NewValue(), QString());
        QCOMPARE(TempDir::ReadAll(pdb_ + QStringLiteral(".pdb")), original_);
        QCOMPARE(box_.calls.size(), 0);
    }

    // Enter in the text box acts as "Aceptar" once: one write, or one failure message after
    // which the dialog stays open on the typed text, all of it selected and focused.
    void enterAccepts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint32>("recordID");
        QTest::addColumn<int>("boxes");
        QTest::newRow("valid value") << "77" << qint32(10) << 0;
        QTest::newRow("invalid value") << "x" << qint32(-1) << 1;
    }
    // A single Enter must not be handled both by the text box and by the dialog. With "x" that
    // would give two messages instead of the one expected.
    void enterAccepts() {
        QFETCH(QString, typed);
        QFETCH(qint32, recordID);
        QFETCH(int, boxes);
        frmActualizarValor dialog;
        dialog.Parametros(pdb_, 10, 1, QStringLiteral("1"));
        const bool stillOpen = ExecWith(dialog, [typed](QWidget* xModal) {
            auto* d = qobject_cast<frmActualizarValor*>(xModal);
            QVERIFY(d);
            QVERIFY(QTest::qWaitForWindowActive(d));
            // Selecting all first makes the typed text the whole content, whatever was there
            // before.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), typed);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // True for the invalid value, where the dialog stays open for another try. After "77"
            // it has closed and there is no focus to check.
            if (d->isVisible()) {
                QCOMPARE(QApplication::focusWidget(), d->txtValorNuevo);
                QCOMPARE(d->txtValorNuevo->selectedText(), typed);
            }
        });
        // The dialog stays open exactly in the row where nothing was written, and then the file
        // must still hold the fixture's 1.
        QCOMPARE(stillOpen, recordID == -1);
        QCOMPARE(dialog.NewRecordID(), recordID);
        QCOMPARE(box_.calls.size(), boxes);
        QCOMPARE(ReadRecord(pdb_, 10).value(1), recordID == -1 ? QStringLiteral("1") : typed);
    }

    // The record was deleted by another program after the grid was read: the dialog says so,
    // writes nothing, and tells its caller to reread.
    void recordGone() {
        frmActualizarValor dialog;
        // Identifier 999 was never in the table. To the dialog this looks the same as a record
        // deleted since the grid was read: the file opens, the field exists, the record is not
        // found.
        dialog.Parametros(pdb_, 999, 1, QStringLiteral("1"));
        dialog.txtValorNuevo->setText(QStringLiteral("5"));
        dialog.ButtonClick(QStringLiteral("Aceptar"));
        QCOMPARE(box_.calls.size(), 1);
        QCOMPARE(box_.calls[0].text, kRecordGone);
        QCOMPARE(box_.calls[0].title, QStringLiteral("Update value"));
        // This flag is what sets the case apart for the caller, since NewRecordID() is -1 after
        // other failures too.
        QCOMPARE(dialog.RecordGone(), true);
        QCOMPARE(dialog.NewRecordID(), -1);
        QCOMPARE(TempDir::ReadAll(pdb_ + QStringLiteral(".pdb")), original_);
    }

    // The file, not the value, refuses the change: the dialog says what happened to the file,
    // and the file is as it was.
    void fileFailureSaysWhy_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("read-only file") << "read-only" << kReadOnly;
        QTest::newRow("disk full while writing") << "write" << kNotWritten;
        QTest::newRow("flush fails at close") << "flush" << kNotWritten;
        QTest::newRow("rename fails at close") << "rename" << kNotWritten;
        QTest::newRow("file deleted") << "deleted" << kNotExist;
        QTest::newRow("file no longer a PDB") << "not a PDB" << kNotPdb;
    }
    void fileFailureSaysWhy() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        const QString file = pdb_ + QStringLiteral(".pdb");
        frmActualizarValor dialog;
        // Called while the file is still whole, so the dialog opens normally and the fault is
        // first met on accepting.
        dialog.Parametros(pdb_, 10, 1, QStringLiteral("1"));
        // What the file must hold afterwards: the original bytes by default, nothing once it is
        // deleted, and the foreign text when it was replaced. The dialog must not overwrite that
        // text with a table.
        QByteArray expected = original_;
        if (fault == u"read-only") {
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
        } else if (fault == u"deleted") {
            QVERIFY(QFile::remove(file));
            expected.clear();
        } else if (fault == u"not a PDB") {
            expected = "some text, no table\n";
            QVERIFY(TempDir::WriteAll(file, expected));
        } else {
            const pdb::os::WriteStep step = fault == u"write"   ? pdb::os::WriteStep::Write
                                            : fault == u"flush" ? pdb::os::WriteStep::Flush
                                                                : pdb::os::WriteStep::Rename;
            // The hook makes the chosen step fail and lets the others through. It captures the
            // step by value because it is called after this block has ended.
            pdb::os::SetFaultHook([step](pdb::os::WriteStep xStep) { return xStep == step; });
        }
        const bool stillOpen = ExecWith(dialog, [](QWidget* xModal) {
            auto* d = qobject_cast<frmActualizarValor*>(xModal);
            QVERIFY(d);
            QVERIFY(QTest::qWaitForWindowActive(d));
            QCOMPARE(QApplication::focusWidget(), d->txtValorNuevo);
            // "5" is a valid Int, so the file is the only thing that can refuse the change.
            QTest::keyClicks(d->txtValorNuevo, QStringLiteral("5"));
            QTest::keyClick(d->txtValorNuevo, Qt::Key_Return);
        });
        // Removed before the comparisons: a failing one returns from the test at once, and a hook
        // still set would break the writes of the rows that follow.
        pdb::os::SetFaultHook({});
        // Unlike a value that does not convert, a file failure closes the dialog, since typing
        // another value would not help.
        QCOMPARE(stillOpen, false);
        QCOMPARE(box_.calls.size(), 1);
        QCOMPARE(box_.calls[0].text, message);
        QCOMPARE(box_.calls[0].title, QStringLiteral("Update value"));
        QCOMPARE(box_.calls[0].icon, int(platform::vbExclamation));
        QCOMPARE(dialog.NewRecordID(), -1);
        QCOMPARE(dialog.NewValue(), QString());
        QCOMPARE(modDB::CurrentHandle(), 0);
        QCOMPARE(TempDir::ReadAll(file), expected);
    }

    // The text box takes what a String field holds; a record past the engine's size limit is
    // refused with the engine's message. The text comes in by a paste.
    void longText_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("message"); // empty: written
        // More than the 32,767 characters a QLineEdit takes by default, so the row fails if the
        // box keeps that limit and cuts the paste.
        QTest::newRow("40,000 characters") << 40000 << QString();
        // The text alone fills the 65,535 bytes a record may have; with the other fields added the
        // record is over the limit.
        QTest::newRow("65,535 characters") << 65535 << kRecordTooLong;
    }
    void longText() {
        QFETCH(int, length);
        QFETCH(QString, message);
        const QString text(length, u'w');
        QGuiApplication::clipboard()->setText(text);
        frmActualizarValor dialog;
        dialog.Parametros(pdb_, 10, 0, QStringLiteral("first"));
        const bool stillOpen = ExecWith(dialog, [length](QWidget* xModal) {
            auto* d = qobject_cast<frmActualizarValor*>(xModal);
            QVERIFY(d);
            QVERIFY(QTest::qWaitForWindowActive(d));
            QCOMPARE(QApplication::focusWidget(), d->txtValorNuevo);
            QTest::keyClick(d->txtValorNuevo, Qt::Key_V, Qt::ControlModifier);
            // Exactly the pasted length, which shows two things: nothing was cut off, and the
            // selected "first" was replaced rather than added to.
            QCOMPARE(d->txtValorNuevo->text().size(), length);
            QTest::keyClick(d->txtValorNuevo, Qt::Key_Return);
        });
        // Closed in both rows: a record that is too long ends the dialog like a file failure, with
        // the engine's message and the file unchanged.
        QCOMPARE(stillOpen, false);
        if (message.isEmpty()) {
            QCOMPARE(box_.calls.size(), 0);
            QCOMPARE(dialog.NewValue(), text);
            QCOMPARE(ReadRecord(pdb_, 10).value(0), text);
        } else {
            QCOMPARE(box_.calls.size(), 1);
            QCOMPARE(box_.calls[0].text, message);
            QCOMPARE(dialog.NewRecordID(), -1);
            QCOMPARE(TempDir::ReadAll(pdb_ + QStringLiteral(".pdb")), original_);
        }
    }

private:
    platform::ScriptedMessageBox box_;
    // Holds the current row's table; init() replaces it and cleanup() releases it.
    std::unique_ptr<support::ScratchTable> table_;
    // The path without ".pdb", the form the dialog and modDB take. Tests that touch the file
    // directly add the extension.
    QString pdb_;
    // The file's bytes before the test acts on it, the reference for "nothing was written".
    QByteArray original_;
};

QTEST_MAIN(TestFrmActualizarValor)
#include "test_frmActualizarValor.moc"
