// quillmark-pdb print run as a process, with no display: the PDF it writes (read back with the
// poppler tools), its paper and orientation options, and its refusals and exit codes.
#include "fixtures/PdbFixture.h"
#include "fixtures/TempDir.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// Most cases print this sample. Its 48 records fill exactly two pages with the default options,
// and the page ranges tried further down depend on that count.
const QString kCustomers = QStringLiteral(QM_SAMPLES_DIR "/customers.pdb");

// Start fills this only after a normal exit. If the program cannot start, crashes or runs out of
// time, status stays -1 and both texts stay empty, so a comparison with 0, 1 or 2 fails.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// Runs a program; quillmark-pdb runs without a display and without a chosen Qt platform.
Run Start(const QString& xProgram, const QStringList& xArgs) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child would otherwise inherit these from the desktop session running the tests, and a
    // hidden need for a display would go unnoticed.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.start(xProgram, xArgs);
    Run run;
    // The limit is in milliseconds, so two minutes. The wait also returns false when the program
    // never started; the exit status check then sets a crash apart from an ordinary nonzero exit
    // code.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

Run Tool(const QStringList& xArgs) {
    return Start(QStringLiteral(QM_PDB_TOOL), xArgs);
}

// A missing tool comes back as text rather than as a failure, so the caller's check fails and,
// where it prints this text, names the package to install. The tool's own exit code and error
// output are dropped: if it fails, the caller just sees little or no text.
QString Poppler(const QString& xTool, const QStringList& xArgs) {
    const QString program = QStandardPaths::findExecutable(xTool);
    if (program.isEmpty())
        return QStringLiteral("missing ") + xTool + QStringLiteral(" (poppler-utils)");
    return Start(program, xArgs).out;
}

} // namespace

// Qt Test runs each private slot by itself. A slot whose name ends in _data supplies rows to the
// slot named without that ending, which runs once per row. Slots that print make a TempDir of
// their own, so listing that folder shows exactly what one run of the tool left behind.
class TestPrintCommand : public QObject {
    Q_OBJECT

private slots:
    void printsTheReport() {
        TempDir dir;
        const QString pdf = dir.Path(QStringLiteral("customers.pdf"));
        const Run run = Tool({QStringLiteral("print"), kCustomers, pdf});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.contains(QStringLiteral("48 records")) && run.out.contains(QStringLiteral("2 pages")),
                 qPrintable(run.out));
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        // The final "-" sends the text to standard output, which is where Poppler reads it;
        // -layout keeps the cells of a row side by side.
        const QString text =
            Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        for (const char* expected : {"customers", "Data Base Report", "Customer", "Lifetime cents", "Page : 1",
                                     "Page : 2", "End of Report", "Rosa Petrov"})
            QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(text.left(400)));
        const QString fonts = Poppler(QStringLiteral("pdffonts"), {pdf});
        // Six capitals and a plus sign before the name mark a font subset. The two "yes" columns
        // say the font is embedded and subsetted, so the PDF doesn't depend on fonts installed
        // where it is read. Multiline matching is needed because pdffonts prints heading lines
        // before the first font.
        QVERIFY2(
            QRegularExpression(QStringLiteral("^[A-Z]{6}\\+LiberationSans\\s+CID TrueType\\s+\\S+\\s+yes\\s+yes\\s"),
                               QRegularExpression::MultilineOption)
                .match(fonts)
                .hasMatch(),
            qPrintable(fonts));
        // Hidden files are listed too, so a temporary file left beside the PDF would also fail
        // here.
        QCOMPARE(QDir(dir.Path(QString())).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("customers.pdf")});
    }

    // --fit lays the columns out by their texts: the dates the grid's widths cut print whole.
    void fitColumnsToContent() {
        TempDir dir;
        for (const bool fit : {false, true}) {
            // Each pass needs its own file name, since the tool refuses a target that already
            // exists.
            const QString pdf = dir.Path(fit ? QStringLiteral("fit.pdf") : QStringLiteral("grid.pdf"));
            QStringList args{QStringLiteral("print"), kCustomers, pdf};
            if (fit)
                args << QStringLiteral("--fit");
            const Run run = Tool(args);
            QCOMPARE(run.status, 0);
            const QString text =
                Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
            // This must hold in both passes. Without it, an empty or unreadable PDF would satisfy
            // the next check when fit is false.
            QVERIFY2(text.contains(QStringLiteral("Rosa Petrov")), qPrintable(text.left(400)));
            // The comparison works both ways: the full date must be absent with the grid's widths
            // and present with --fit.
            QCOMPARE(text.contains(QStringLiteral("21 Nov 2022 16:45:00")), fit);
        }
    }

    void paperAndOrientation_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("size");
        QTest::newRow("default: Letter, portrait") << QStringList() << "612 x 792";
        QTest::newRow("landscape") << QStringList{QStringLiteral("--landscape")} << "792 x 612";
        // Sizes are in points. The two A4 rows also cover both ways of giving the value, as a
        // separate argument and after an equals sign, and both letter cases.
        QTest::newRow("A4") << QStringList{QStringLiteral("--paper"), QStringLiteral("a4")} << "595 x 842 pts (A4)";
        QTest::newRow("A4 landscape") << QStringList{QStringLiteral("--paper=A4"), QStringLiteral("--landscape")}
                                      << "842 x 595 pts (A4)";
    }
    void paperAndOrientation() {
        QFETCH(QStringList, options);
        QFETCH(QString, size);
        TempDir dir;
        const QString pdf = dir.Path(QStringLiteral("out.pdf"));
        QCOMPARE(Tool(QStringList{QStringLiteral("print"), kCustomers, pdf} + options).status, 0);
        const QString info = Poppler(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QStringLiteral("Page size:       ") + size), qPrintable(info));
        // The target is out.pdf, so this title can only come from the database's name.
        QVERIFY2(info.contains(QStringLiteral("Title:           customers")), qPrintable(info));
    }

    // An "@" stands for the test's temporary folder, which doesn't exist yet when the rows are
    // built. Status 1 means the command was understood but could not be carried out; status 2
    // means the command line itself was wrong.
    void refusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("target exists") << QStringList{kCustomers, QStringLiteral("@old.pdf")} << 1 << "already exists";
        QTest::newRow("no such database")
            << QStringList{QStringLiteral("@missing.pdb"), QStringLiteral("@out.pdf")} << 1 << "does not exist";
        QTest::newRow("not a database") << QStringList{QStringLiteral("@text.pdb"), QStringLiteral("@out.pdf")} << 1
                                        << "is not a PDB";
        QTest::newRow("no fields") << QStringList{QStringLiteral("@nofields.pdb"), QStringLiteral("@out.pdf")} << 1
                                   << "has no fields";
        QTest::newRow("a record on the fourth page breaks a rule")
            << QStringList{QStringLiteral("@broken.pdb"), QStringLiteral("@out.pdf")} << 1 << "is not a PDB";
        // The bad record lies outside pages 1-2, yet the whole print is still refused: asking for
        // a part doesn't limit which records are checked.
        QTest::newRow("a record after the pages asked for breaks a rule")
            << QStringList{QStringLiteral("@broken.pdb"), QStringLiteral("@out.pdf"), QStringLiteral("--pages"),
                           QStringLiteral("1-2")}
            << 1 << "is not a PDB";
        QTest::newRow("no folder") << QStringList{kCustomers, QStringLiteral("@none/out.pdf")} << 1 << "does not exist";
        QTest::newRow("unknown paper") << QStringList{kCustomers, QStringLiteral("@out.pdf"), QStringLiteral("--paper"),
                                                      QStringLiteral("legal")}
                                       << 2 << "--paper takes letter or a4";
        QTest::newRow("no target") << QStringList{kCustomers} << 2 << "give the DATABASE and the TARGET";
    }
    // Each row gets the same four files, old.pdf, text.pdb, nofields.pdb and broken.pdb, whichever
    // of them it uses. The closing checks rely on this: a refusal must leave old.pdf as it was,
    // create no out.pdf and keep the file count at 4.
    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        TempDir dir;
        QVERIFY(TempDir::WriteAll(dir.Path(QStringLiteral("old.pdf")), "old"));
        QVERIFY(TempDir::WriteAll(dir.Path(QStringLiteral("text.pdb")), "just some text, not a table\n"));
        PdbFixture noFields;
        QVERIFY(noFields.Save(dir.Path(QStringLiteral("nofields.pdb"))));
        PdbFixture broken;
        broken.AddField(QStringLiteral("Name"), PdbFixture::String);
        for (int i = 0; i < 200; ++i)
            broken.AddRecord({QStringLiteral("name %1").arg(i)});
        // The length is given because the data starts with a zero byte, where a plain C string
        // would end.
        broken.records[150].raw = QByteArray("\x00\x02\xC3\x28", 4); // not UTF-8
        QVERIFY(broken.Save(dir.Path(QStringLiteral("broken.pdb"))));
        for (QString& arg : args)
            arg.replace(QLatin1Char('@'), dir.Path(QString()) + QLatin1Char('/'));
        const Run run = Tool(QStringList{QStringLiteral("print")} + args);
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(TempDir::ReadAll(dir.Path(QStringLiteral("old.pdf"))), QByteArray("old"));
        QVERIFY(!QFile::exists(dir.Path(QStringLiteral("out.pdf"))));
        QCOMPARE(QDir(dir.Path(QString())).entryList(QDir::Files | QDir::Hidden).size(), 4);
    }

    // --pages prints that part of the report: the pages keep their numbers and header, and
    // "End of Report" is only on the report's last page.
    void pageRange_data() {
        QTest::addColumn<QString>("range");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QString one = QStringLiteral("Page : 1");
        const QString two = QStringLiteral("Page : 2");
        const QString end = QStringLiteral("End of Report");
        QTest::newRow("first page") << "1-1" << QStringList{one, QStringLiteral("customers")} << QStringList{two, end};
        QTest::newRow("last page") << "2" << QStringList{two, end, QStringLiteral("Data Base Report")}
                                   << QStringList{one};
        QTest::newRow("to the end") << "2-" << QStringList{two, end} << QStringList{one};
        // A range may run past the end as long as its first page exists: 1-9 prints both pages.
        // Compare 3-4 in pageRangeRefused_data, which is refused.
        QTest::newRow("past the end") << "1-9" << QStringList{one, two, end} << QStringList{};
    }
    void pageRange() {
        QFETCH(QString, range);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        TempDir dir;
        const QString pdf = dir.Path(QStringLiteral("part.pdf"));
        const Run run = Tool({QStringLiteral("print"), kCustomers, pdf, QStringLiteral("--pages"), range});
        QCOMPARE(run.status, 0);
        const QString text =
            Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // The expected page count follows from the row's own list: "2-" lists only "Page : 2" and
        // gives 1, while "1-9" lists both and gives 2.
        const int pages = int(present.count(QStringLiteral("Page : 1")) + present.count(QStringLiteral("Page : 2")));
        // Stopping at "page" lets the same text match both "1 page" and "2 pages".
        QVERIFY2(run.out.contains(QStringLiteral(": %1 page").arg(pages)), qPrintable(run.out));
        // pdftotext ends each page with a form feed, so this counts the pages really in the file,
        // apart from what the tool reports.
        QCOMPARE(text.count(QLatin1Char('\f')), pages);
        for (const QString& expected : present)
            QVERIFY2(text.contains(expected), qPrintable(expected));
        for (const QString& unexpected : absent)
            QVERIFY2(!text.contains(unexpected), qPrintable(unexpected));
    }

    void pageRangeRefused_data() {
        QTest::addColumn<QString>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("backwards") << "2-1" << 2 << "--pages takes FIRST-LAST";
        QTest::newRow("page 0") << "0-1" << 2 << "--pages takes FIRST-LAST";
        QTest::newRow("not a number") << "two" << 2 << "--pages takes FIRST-LAST";
        // This range is well formed and fails only against the report's length, hence status 1 and
        // not 2.
        QTest::newRow("past the last page") << "3-4" << 1 << "the report has 2 pages";
    }
    void pageRangeRefused() {
        QFETCH(QString, range);
        QFETCH(int, status);
        QFETCH(QString, message);
        TempDir dir;
        const QString pdf = dir.Path(QStringLiteral("part.pdf"));
        const Run run = Tool({QStringLiteral("print"), kCustomers, pdf, QStringLiteral("--pages"), range});
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(QDir(dir.Path(QString())).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // The same situation as the "target exists" refusal, with --force added. The PDF signature at
    // the start shows that the old content is gone.
    void forceReplaces() {
        TempDir dir;
        const QString pdf = dir.Path(QStringLiteral("old.pdf"));
        QVERIFY(TempDir::WriteAll(pdf, "old"));
        QCOMPARE(Tool({QStringLiteral("print"), kCustomers, pdf, QStringLiteral("--force")}).status, 0);
        QVERIFY(TempDir::ReadAll(pdf).startsWith("%PDF-"));
    }

    // The print program the tool runs for print needs QtGui for fonts, but neither the widgets
    // nor the print support.
    void noWidgetsNeeded() {
        const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
        if (readelf.isEmpty())
            QSKIP("readelf (binutils) is not installed");
        const QString needed = Start(readelf, {QStringLiteral("-d"), QStringLiteral(QM_PDB_PRINT_PROGRAM)}).out;
        // Checked first because empty readelf output would pass the two negative checks below. The
        // -d listing names only the libraries the program links directly, not those they load in
        // turn.
        QVERIFY(needed.contains(QStringLiteral("libQt6Gui")));
        QVERIFY2(!needed.contains(QStringLiteral("libQt6Widgets")) &&
                     !needed.contains(QStringLiteral("libQt6PrintSupport")),
                 qPrintable(needed));
    }
};

// The guiless main creates a QCoreApplication, so the test itself can also run without a display.
QTEST_GUILESS_MAIN(TestPrintCommand)
#include "test_printCommand.moc"
