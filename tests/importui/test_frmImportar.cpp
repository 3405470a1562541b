// Tests of the import window: exports that import back to the same table, a type changed in the
// preview, a value that does not convert, Cancel in the middle, the replace question and a
// target that is the text itself, with scripted boxes and dialogs.
#include "export/TextExport.h"
#include "fixtures/TempDir.h"
#include "importui/frmImportar.h"
#include "pdb/format/PdbDecoder.h"
#include "pdb/format/PdbFormat.h"
#include "platform/AppContext.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/widgets/ToolbarControl.h"
#include "support/ScriptedFileDialogs.h"
#include "support/ScriptedMessageBox.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

namespace {

QByteArray ReadBytes(const QString& xPath) {
    QFile file(xPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& xPath, const QByteArray& xBytes) {
    QFile file(xPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(xBytes) != xBytes.size())
        qFatal("cannot write a fixture");
}

} // namespace

class TestFrmImportar : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void exportImportsBack_data();
    void exportImportsBack();
    void typeChangedInPreview();
    void valueThatDoesNotConvert();
    void cancelLeavesNoFile();
    void existingTargetAsksFirst();
    void targetThatIsTheSource();

private:
    void Fill(const QString& xSource, const QString& xTarget);
    void Accept();
    QStringList Texts() const;
    QComboBox* TypeOf(int xColumn) const {
        return form->findChild<QComboBox*>(QStringLiteral("cboTipo%1").arg(xColumn));
    }

    TempDir* tmp = nullptr;
    QMdiArea* area = nullptr;
    frmImportar* form = nullptr;
    QStringList opened;
    platform::ScriptedMessageBox boxes;
    platform::ScriptedFileDialogs dialogs;
};

void TestFrmImportar::init() {
    tmp = new TempDir;
    boxes = platform::ScriptedMessageBox();
    dialogs = platform::ScriptedFileDialogs();
    opened.clear();
    platform::App().messageBox = &boxes;
    platform::App().fileDialogs = &dialogs;
    area = new QMdiArea;
    area->resize(900, 700);
    area->show();
    form = new frmImportar([this](const QString& xPDB) { opened << xPDB; });
    area->addSubWindow(form);
    form->show();
}

void TestFrmImportar::cleanup() {
    delete area;
    platform::App().messageBox = nullptr;
    platform::App().fileDialogs = nullptr;
    QLocale::setDefault(QLocale::system());
    delete tmp;
}

// The source through its "..." dialog (which reads the preview), the target typed.
void TestFrmImportar::Fill(const QString& xSource, const QString& xTarget) {
    dialogs.answers << platform::FileDialogResult{false, xSource, 1};
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("cmdSeleccionarOrigen")), Qt::LeftButton);
    QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("txtArchivoDestino")), xTarget);
}

void TestFrmImportar::Accept() {
    auto* toolbar = form->findChild<platform::ToolbarControl*>(QStringLiteral("tlbOpciones"));
    toolbar->Button(QStringLiteral("Aceptar"))->trigger();
}

QStringList TestFrmImportar::Texts() const {
    QStringList texts;
    for (const platform::MessageBoxCall& call : boxes.calls)
        texts << call.text;
    return texts;
}

void TestFrmImportar::exportImportsBack_data() {
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("extension");
    for (const char* sample : {"customers", "inventory"})
        for (const char* locale : {"en_US", "de_DE"})
            for (const char* extension : {"txt", "csv"})
                QTest::addRow("%s %s %s", sample, locale, extension)
                    << QString::fromLatin1(sample) << QString::fromLatin1(locale) << QString::fromLatin1(extension);
}

void TestFrmImportar::exportImportsBack() {
    QFETCH(QString, sample);
    QFETCH(QString, locale);
    QFETCH(QString, extension);
    QLocale::setDefault(QLocale(locale));
    const QString first = tmp->Path(QStringLiteral("first.") + extension);
    const QString delimiter = extension == QLatin1String("csv") ? QStringLiteral(",") : QStringLiteral("\t");
    QVERIFY(TextExport::ExportToText(QStringLiteral(QM_SAMPLES_DIR "/") + sample, first, delimiter, QStringLiteral("t")).ok);

    const QString imported = tmp->Path(QStringLiteral("imported.pdb"));
    Fill(first, imported);
    boxes.answers << platform::vbYes;
    Accept();
    QCOMPARE(boxes.calls.size(), 1); // only the offer to open it
    QCOMPARE(opened, QStringList{imported});

    const QString second = tmp->Path(QStringLiteral("second.") + extension);
    QVERIFY(TextExport::ExportToText(imported, second, delimiter, QStringLiteral("t")).ok);
    QCOMPARE(ReadBytes(second), ReadBytes(first));
}

void TestFrmImportar::typeChangedInPreview() {
    const QString source = tmp->Path(QStringLiteral("codes.csv"));
    WriteBytes(source, "Code,Qty\r\n\r\n007,1\r\n12,2\r\n");
    const QString target = tmp->Path(QStringLiteral("codes.pdb"));
    Fill(source, target);
    QComboBox* code = TypeOf(0);
    QVERIFY(code);
    QCOMPARE(code->currentText(), QStringLiteral("Long"));
    code->setFocus();
    QTest::keyClick(code, Qt::Key_Home); // String, the first of the list
    QCOMPARE(code->currentText(), QStringLiteral("String"));
    Accept();
    const auto table = pdb::PdbDecoder::Decode(ReadBytes(target));
    QVERIFY(table);
    QCOMPARE(table->fields[0].type, quint8(pdb::ftString));
    QCOMPARE(table->fields[1].type, quint8(pdb::ftLong));
    QCOMPARE(table->records.size(), size_t(2));
}

void TestFrmImportar::valueThatDoesNotConvert() {
    const QString source = tmp->Path(QStringLiteral("sizes.txt"));
    WriteBytes(source, "Size\r\n\r\n1\r\n2\r\n300\r\n");
    const QString target = tmp->Path(QStringLiteral("sizes.pdb"));
    Fill(source, target);
    QComboBox* size = TypeOf(0);
    size->setFocus();
    QTest::keyClick(size, Qt::Key_Home);
    QTest::keyClick(size, Qt::Key_Down);
    QTest::keyClick(size, Qt::Key_Down); // Byte
    QCOMPARE(size->currentText(), QStringLiteral("Byte"));
    Accept();
    QCOMPARE(boxes.calls.size(), 1);
    QVERIFY2(boxes.calls[0].text.contains(QStringLiteral("line 5")), qPrintable(boxes.calls[0].text));
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(opened.isEmpty());
}

void TestFrmImportar::cancelLeavesNoFile() {
    QByteArray text("N\r\n\r\n");
    for (int i = 0; i < 20000; ++i)
        text += QByteArray::number(i) + "\r\n";
    const QString source = tmp->Path(QStringLiteral("many.txt"));
    WriteBytes(source, text);
    const QString target = tmp->Path(QStringLiteral("many.pdb"));
    Fill(source, target);
    auto* cancel = form->findChild<QPushButton*>(QStringLiteral("cmdCancelar"));
    QVERIFY(!cancel->isEnabled());
    // Clicked while the import runs: the timer fires in the import's first pause for events.
    QTimer::singleShot(0, cancel, [cancel] {
        QVERIFY(cancel->isEnabled());
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    Accept();
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(boxes.calls.isEmpty());
    QVERIFY(!cancel->isEnabled());
    QCOMPARE(QDir(tmp->Path(QString())).entryList(QDir::Files), QStringList{QStringLiteral("many.txt")});
}

void TestFrmImportar::existingTargetAsksFirst() {
    const QString source = tmp->Path(QStringLiteral("a.csv"));
    WriteBytes(source, "N\r\n\r\n1\r\n");
    const QString target = tmp->Path(QStringLiteral("a.pdb"));
    WriteBytes(target, "old");
    Fill(source, target);
    boxes.answers << platform::vbNo;
    Accept();
    QCOMPARE(Texts(), QStringList{QStringLiteral("The target file already exist, replace it?")});
    QCOMPARE(ReadBytes(target), QByteArray("old"));

    boxes.answers << platform::vbYes << platform::vbNo;
    Accept();
    QCOMPARE(boxes.calls.size(), 3);
    QVERIFY(pdb::PdbDecoder::Decode(ReadBytes(target)));
}

void TestFrmImportar::targetThatIsTheSource() {
    const QString source = tmp->Path(QStringLiteral("b.csv"));
    const QByteArray text("N\r\n\r\n1\r\n");
    WriteBytes(source, text);
    const QString link = tmp->Path(QStringLiteral("b.pdb"));
    QVERIFY(::symlink(QFile::encodeName(source).constData(), QFile::encodeName(link).constData()) == 0);
    Fill(source, link);
    boxes.answers << platform::vbYes;
    Accept();
    QCOMPARE(boxes.calls.size(), 1);
    QVERIFY2(boxes.calls[0].text.contains(QStringLiteral("is the text being imported")), qPrintable(boxes.calls[0].text));
    QCOMPARE(ReadBytes(source), text);
}

QTEST_MAIN(TestFrmImportar)
#include "test_frmImportar.moc"
