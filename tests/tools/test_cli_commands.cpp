// quillmark-pdb run as a process: each command on good input, the usage errors, and every
// import error with its message and line number and no file left behind.
#include "BuildInfo.h"
#include "TableValues.h"
#include "ToolRun.h"

#include "export/TextExport.h"
#include "fixtures/PdbFixture.h"
#include "fixtures/TempDir.h"
#include "pdb/format/FieldTypes.h"
#include "pdb/modDB.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>
#include <limits>

#include <sys/stat.h>

namespace {

QByteArray ReadFile(const QString& xPath) {
    return TempDir::ReadAll(xPath);
}

// The tab-delimited record lines of a database, read through the access layer.
QStringList RecordLines(const QString& xPath) {
    // An empty database yields an empty list, which the tests compare against directly, so a
    // failed open has to look different from it.
    QStringList lines;
    // The marker line matches no expected record, so a test that compares lines fails with a
    // readable reason. The early return skips CloseDatabase because nothing was opened.
    if (!modDB::OpenDatabase(xPath))
        return {QStringLiteral("<does not open>")};
    // The flag starts as True for the first call and is handed to ReadRecordLine as a variable.
    // The loop itself never changes it, so it must not be replaced by a constant or set again
    // inside the loop.
    qint16 first = modDB::True;
    QString line;
    while (modDB::ReadRecordLine(first, line, QStringLiteral("\t")) != -1)
        lines << line;
    // The access layer's calls take no handle here, so the open database is state of the test
    // process. Closing it before returning keeps one test's database from being the open one when
    // the next test calls this function.
    modDB::CloseDatabase();
    return lines;
}

// Decodes the file's bytes with the format decoder rather than the access layer, so a database
// written by the tool is judged by a second reader. Each field comes back as name, colon and type
// name, for example "Born:Date", in the order of the decoded table. A file that does not decode
// gives a list holding only the broken rule, which a failing comparison then prints.
QStringList FieldTypes(const QString& xPath) {
    pdb::PdbProblem problem;
    const auto table = pdb::PdbDecoder::Decode(ReadFile(xPath), &problem);
    if (!table)
        return {problem.rule};
    QStringList types;
    for (const pdb::PdbField& f : table->fields)
        types << f.name + QLatin1Char(':') + pdb::TypeName(f.type);
    return types;
}

// Lists hidden files too, so a temporary file left behind under a dotted name shows up in the
// comparison. Sorting by name lets tests compare with a literal list, which must be written in
// that order. Subfolders are left out, and a folder that does not exist also gives an empty list.
QStringList FolderEntries(const QString& xFolder) {
    return QDir(xFolder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Qt Test runs the private slots one after another. A slot whose name ends in _data fills a table
// of rows, and the slot without the suffix then runs once for each row, fetching the columns by
// name with QFETCH; a renamed slot or column breaks that link only at run time. The class has no
// data members, so tests share nothing through it, and those that need files make a TempDir of
// their own.
class TestCliCommands : public QObject {
    Q_OBJECT

private slots:
    void VersionAndHelp_data();
    void VersionAndHelp();
    void UsageErrors_data();
    void UsageErrors();
    void PrintProgramMissing();
    void StarterWithoutProc();
    void CreateInfoCheck();
    void ControlCharactersShownEscaped_data();
    void ControlCharactersShownEscaped();
    void CreateRefusesToOverwrite();
    void OnlyRegularFilesAreRead_data();
    void OnlyRegularFilesAreRead();
    void LongFileNames_data();
    void LongFileNames();
    void ForceRefusesAReadOnlyTarget_data();
    void ForceRefusesAReadOnlyTarget();
    void ImportReadsQuotesAndTypes();
    void ImportKeepsAFeffAfterTheByteOrderMark();
    void ImportInfersTypes_data();
    void ImportInfersTypes();
    void ImportRefusesNumbersBeyondTheRange_data();
    void ImportRefusesNumbersBeyondTheRange();
    void ImportReadsTwoDigitYears_data();
    void ImportReadsTwoDigitYears();
    void ImportOneColumnEndsAtItsLastValue_data();
    void ImportOneColumnEndsAtItsLastValue();
    void ImportErrors_data();
    void ImportErrors();
    void CheckReportsTheBrokenRule();
    void FieldNamesTheFormatRefuses_data();
    void FieldNamesTheFormatRefuses();
    void CountsInMessages_data();
    void CountsInMessages();
    void ExportWritesTheExportModulesBytes_data();
    void ExportWritesTheExportModulesBytes();
    void ExportErrors();
    void ExportShowsNoProgressOffATerminal();
};

// The expected column is only the start of the output, so the help texts can grow without changes
// here.
void TestCliCommands::VersionAndHelp_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");
    // QM_VERSION has to be a string literal, because the compiler joins it to the literal before
    // it.
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")}
                               << QStringLiteral("quillmark-pdb " QM_VERSION);
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << QStringLiteral("Usage: quillmark-pdb COMMAND");
    // Help is reachable in two ways, as "create --help" and as "help create", and both must begin
    // with the same usage line. Five commands in two forms and the two rows above make 12 rows.
    // The print command is not in the list; PrintProgramMissing covers how it is handed on.
    for (const char* command : {"create", "import", "info", "check", "export"}) {
        const QString name = QString::fromLatin1(command);
        QTest::newRow(qPrintable(name + QStringLiteral(" --help")))
            << QStringList{name, QStringLiteral("--help")} << QStringLiteral("Usage: quillmark-pdb ") + name;
        QTest::newRow(qPrintable(QStringLiteral("help ") + name))
            << QStringList{QStringLiteral("help"), name} << QStringLiteral("Usage: quillmark-pdb ") + name;
    }
}

void TestCliCommands::VersionAndHelp() {
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    const ToolRun run = ToolRun::Start(args);
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.startsWith(expected), qPrintable(run.out));
    // Help that was asked for is a result and not an error: it goes to standard output with status
    // 0 and standard error stays empty.
    QCOMPARE(run.err, QString());
}

// Each row pairs a command line with a fragment of the message it must cause. The files named in
// the rows are never created, so a row passes only if the arguments are judged before any file is
// looked for; otherwise the failure would be a missing file and not the usage error.
void TestCliCommands::UsageErrors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    auto S = [](const char* x) { return QString::fromUtf8(x); };
    QTest::newRow("no command") << QStringList{} << S("missing the COMMAND");
    QTest::newRow("unknown command") << QStringList{S("frobnicate")} << S("unknown command \"frobnicate\"");
    QTest::newRow("create without fields") << QStringList{S("create"), S("n.pdb")} << S("at least one field");
    QTest::newRow("create with an unknown type")
        << QStringList{S("create"), S("n.pdb"), S("A:Text")} << S("\"Text\" is not a field type");
    // Type names are matched with their case: "Long" is a type and "long" is not.
    QTest::newRow("create with a lower-case type")
        << QStringList{S("create"), S("n.pdb"), S("A:long")} << S("\"long\" is not a field type");
    QTest::newRow("create without a type")
        << QStringList{S("create"), S("n.pdb"), S("A")} << S("\"A\" is not NAME:TYPE");
    QTest::newRow("unknown option") << QStringList{S("create"), S("n.pdb"), S("A:Long"), S("--frob")}
                                    << S("unknown option --frob");
    // The delimiter is otherwise taken from the file's extension. One such as .dat tells nothing,
    // so the command asks for the option and does not guess.
    QTest::newRow("import of an unknown extension")
        << QStringList{S("import"), S("in.dat"), S("n.pdb")} << S("give --delimiter tab or comma");
    QTest::newRow("import with a bad delimiter")
        << QStringList{S("import"), S("in.csv"), S("n.pdb"), S("--delimiter"), S("semicolon")}
        << S("--delimiter takes tab or comma");
    // The schema is split at commas, and its second entry, "B", has no colon. The option is
    // written here in one argument with an equals sign, while other rows and tests give the value
    // as the next argument; both forms are accepted.
    QTest::newRow("import with a bad schema")
        << QStringList{S("import"), S("in.csv"), S("n.pdb"), S("--schema=A:Long,B")}
        << S("--schema: \"B\" is not NAME:TYPE");
    // The option stands last on the line, so there is no following argument to take as its value.
    QTest::newRow("import with an option lacking its value")
        << QStringList{S("import"), S("in.csv"), S("n.pdb"), S("--schema")} << S("--schema needs a value");
    QTest::newRow("import without a database") << QStringList{S("import"), S("in.csv")} << S("give the text FILE");
    QTest::newRow("info of two files") << QStringList{S("info"), S("a.pdb"), S("b.pdb")} << S("give one database FILE");
    QTest::newRow("check without a file") << QStringList{S("check")} << S("missing the database FILE");
    QTest::newRow("export with a bad delimiter")
        << QStringList{S("export"), S("a.pdb"), S("a.txt"), S("--delimiter=x")} << S("--delimiter takes tab or comma");
}

void TestCliCommands::UsageErrors() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    TempDir dir;
    // The tool runs with the empty folder as its working folder, so the relative names in the rows
    // point there and a file made by mistake would be seen below.
    const ToolRun run = ToolRun::Start(args, dir.Path(QString()));
    // Status 2 is kept for a command line that cannot be understood. A command that was understood
    // but failed ends with 1, as in ImportErrors and FieldNamesTheFormatRefuses.
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // A usage error also points to the help. FieldNamesTheFormatRefuses checks the opposite for
    // failures of status 1.
    QVERIFY2(run.err.contains(QStringLiteral("--help")), qPrintable(run.err));
    QCOMPARE(FolderEntries(dir.Path(QString())), QStringList());
}

// Makes one database and reads it back in several ways: with the decoder for the field types, with
// the access layer for the records, and with the tool's own info and check. A mistake shared by
// the tool's writing and reading commands would still show in the first two.
void TestCliCommands::CreateInfoCheck() {
    TempDir dir;
    // The space in the name makes sure the path travels as one argument and that the database name
    // taken from it keeps the space.
    const QString path = dir.Path(QStringLiteral("Clients 2024.pdb"));
    const ToolRun create = ToolRun::Start({QStringLiteral("create"), path, QStringLiteral("Name:String"),
                                           QStringLiteral("Born:Date"), QStringLiteral("Active:Boolean"),
                                           QStringLiteral("Rate:Single"), QStringLiteral("Ratio:Double")});
    QCOMPARE(create.status, 0);
    QCOMPARE(FieldTypes(path),
             (QStringList{QStringLiteral("Name:String"), QStringLiteral("Born:Date"), QStringLiteral("Active:Boolean"),
                          QStringLiteral("Rate:Single"), QStringLiteral("Ratio:Double")}));
    // An empty list means that the access layer opened the file and found no record; a file it
    // could not open would give the marker line of RecordLines.
    QCOMPARE(RecordLines(path), QStringList());
    QCOMPARE(FolderEntries(dir.Path(QString())), QStringList{QStringLiteral("Clients 2024.pdb")});

    const ToolRun info = ToolRun::Start({QStringLiteral("info"), path, QStringLiteral("--json")});
    QCOMPARE(info.status, 0);
    const QJsonObject json = QJsonDocument::fromJson(info.out.toUtf8()).object();
    // The database name is the file's name without folder and extension.
    QCOMPARE(json.value(QStringLiteral("name")).toString(), QStringLiteral("Clients 2024"));
    QCOMPARE(json.value(QStringLiteral("records")).toInt(), 0);
    QCOMPARE(json.value(QStringLiteral("modificationNumber")).toInt(), 0);
    // A JSON number is read with toInteger here because the file size it is compared with is a
    // 64-bit count.
    QCOMPARE(json.value(QStringLiteral("size")).toInteger(), ReadFile(path).size());
    const QJsonArray fields = json.value(QStringLiteral("fields")).toArray();
    QCOMPARE(fields.size(), 5);
    // Index 2 is the third field given to create, Active:Boolean, so this also checks that the
    // order of the fields is kept.
    QCOMPARE(fields[2].toObject().value(QStringLiteral("type")).toString(), QStringLiteral("Boolean"));
    const QDateTime created = QDateTime::fromString(json.value(QStringLiteral("created")).toString(), Qt::ISODate);
    QVERIFY(qAbs(created.secsTo(QDateTime::currentDateTimeUtc())) < 120);

    const ToolRun text = ToolRun::Start({QStringLiteral("info"), path});
    QCOMPARE(text.status, 0);
    // The text form pads each label so that the values line up: "Records:" with its spaces and
    // "Modification number: " both take 21 characters. A longer label would shift the column and
    // change these strings.
    QVERIFY2(text.out.contains(QStringLiteral("Records:             0")), qPrintable(text.out));
    QVERIFY2(text.out.contains(QStringLiteral("Modification number: 0")), qPrintable(text.out));

    const ToolRun check = ToolRun::Start({QStringLiteral("check"), path});
    QCOMPARE(check.status, 0);
    // The whole output is compared, so check prints one line for the file and names it by the path
    // exactly as it was given.
    QCOMPARE(check.out, path + QStringLiteral(": valid (0 records, 5 fields)\n"));
}

// Text from a file (its name in the header) or a file's name goes to the output with control
// characters shown escaped, so it cannot clear a terminal or fake a line.
void TestCliCommands::ControlCharactersShownEscaped_data() {
    // The columns file and name are two different sources of text: file is the name on disk, and
    // name holds the bytes put into the database header. The column line is one complete line of
    // the expected output.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("line");
    const QStringList info{QStringLiteral("info")};
    const QStringList check{QStringLiteral("check")};
    QTest::newRow("escape sequence in the name") << QStringLiteral("a.pdb") << QByteArray("ab\x1b[2Jc") << info
                                                 << QStringLiteral("Name:                ab\\u001b[2Jc");
    QTest::newRow("newline, bell and C1 CSI in the name")
        << QStringLiteral("a.pdb") << QByteArray("c\nd\x07\xc2\x9b") << info
        << QStringLiteral("Name:                c\\nd\\u0007\\u009b");
    QTest::newRow("tab in the file name")
        << QStringLiteral("a\tb.pdb") << QByteArray("x") << info << QStringLiteral("File:                a\\tb.pdb");
    QTest::newRow("newline in the file name") << QStringLiteral("a\nb.pdb") << QByteArray("x") << check
                                              << QStringLiteral("a\\nb.pdb: valid (0 records, 1 field)");
    // With 32 letters the name field is filled to its last byte and no NUL is left to end it. The
    // file is therefore refused at offset 0, and the message still has to escape the name of the
    // file.
    QTest::newRow("escape in a broken file's name") << QStringLiteral("b\x1b.pdb") << QByteArray(32, 'x') << check
                                                    << QStringLiteral("b\\u001b.pdb: invalid at offset 0: the 32-byte "
                                                                      "database name has no terminating NUL");
}

void TestCliCommands::ControlCharactersShownEscaped() {
    QFETCH(QString, file);
    QFETCH(QByteArray, name);
    QFETCH(QStringList, args);
    QFETCH(QString, line);
    TempDir dir;
    // A valid database is made by the tool first, so that apart from the name bytes changed below
    // nothing in the tested file is broken.
    QVERIFY(ToolRun::Start({QStringLiteral("create"), dir.Path(QStringLiteral("t.pdb")), QStringLiteral("N:Int")},
                           dir.Path(QString()))
                .status == 0);
    QByteArray bytes = ReadFile(dir.Path(QStringLiteral("t.pdb")));
    // The name occupies the first 32 bytes of the file. leftJustified pads a shorter name with
    // NULs and cuts a longer one, so exactly 32 bytes replace 32 and the offsets after them still
    // hold. The name "x" becomes one letter and 31 NULs; 32 letters stay without a NUL.
    bytes.replace(0, 32, name.leftJustified(32, '\0', true));
    QVERIFY(TempDir::WriteAll(dir.Path(file), bytes));
    // The file is passed by its bare name, relative to the working folder, so the expected lines
    // need not contain the path of the temporary folder.
    const ToolRun run = ToolRun::Start(args << file, dir.Path(QString()));
    // Splitting the output and looking for a whole line catches a newline that was not escaped:
    // "c", newline, "d" would fall into two lines, and neither would equal the expected one.
    QVERIFY2(run.out.split(QLatin1Char('\n')).contains(line), qPrintable(run.out));
}

// --force replaces a target the user may write, and refuses a read-only one as the engine
// refuses to change a read-only database.
void TestCliCommands::ForceRefusesAReadOnlyTarget_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("import") << QStringList{QStringLiteral("import"), QStringLiteral("in.csv"), QStringLiteral("t.pdb"),
                                           QStringLiteral("--force")};
    QTest::newRow("create") << QStringList{QStringLiteral("create"), QStringLiteral("t.pdb"), QStringLiteral("A:Long"),
                                           QStringLiteral("--force")};
}

void TestCliCommands::ForceRefusesAReadOnlyTarget() {
    QFETCH(QStringList, args);
    TempDir dir;
    const QString path = dir.Path(QStringLiteral("t.pdb"));
    QVERIFY(TempDir::WriteAll(dir.Path(QStringLiteral("in.csv")), "A\n1\n"));
    // The old content is no database. Replacing a file with --force therefore does not depend on
    // the target being readable as one.
    QVERIFY(TempDir::WriteAll(path, "keep me"));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const ToolRun refused = ToolRun::Start(args, dir.Path(QString()));
    QCOMPARE(refused.status, 1);
    // The command's name is the first argument, so one expected text serves both rows. It is
    // compared whole, which also proves that nothing else is written to standard error.
    QCOMPARE(refused.err, QStringLiteral("quillmark-pdb %1: t.pdb is read-only; it is not replaced\n").arg(args[0]));
    QCOMPARE(ReadFile(path), QByteArray("keep me"));
    // Besides the old content being intact, the folder shows that no temporary file stays behind
    // after the refusal.
    QCOMPARE(FolderEntries(dir.Path(QString())), (QStringList{QStringLiteral("in.csv"), QStringLiteral("t.pdb")}));

    // The same command is run again with only the permission changed, so the write permission
    // alone decides between refusal and replacement.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    const ToolRun replaced = ToolRun::Start(args, dir.Path(QString()));
    QVERIFY2(replaced.status == 0, qPrintable(replaced.err));
    // Both rows end with the same field: create names A:Long, and import infers Long from the
    // single value 1 in in.csv.
    QCOMPARE(FieldTypes(path), QStringList{QStringLiteral("A:Long")});
}

// check and info read regular files only, opened without waiting, and a file broken at its
// start is refused without reading the rest: a named pipe, a device or a large sparse file
// gets its answer at once and in little memory.
void TestCliCommands::OnlyRegularFilesAreRead_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    for (const char* command : {"check", "info"}) {
        const QString c = QString::fromLatin1(command);
        // check and info word the same failure differently, so the start of the message is chosen
        // by command and the rule that follows is shared.
        const QString prefix = c == QLatin1String("check")
                                   ? QStringLiteral("x.pdb: invalid at offset 52: ")
                                   : QStringLiteral("x.pdb is not a valid database: offset 52: ");
        QTest::addRow("%s, named pipe", command)
            << c << QStringLiteral("pipe")
            << QStringLiteral("cannot read x.pdb: it is a named pipe, not a regular file");
        QTest::addRow("%s, link to /dev/zero", command)
            << c << QStringLiteral("zero") << QStringLiteral("cannot read x.pdb: it is a device, not a regular file");
        QTest::addRow("%s, 3 GB sparse file", command)
            << c << QStringLiteral("sparse") << prefix + QStringLiteral("appInfoID is 0: the file has no schema block");
        // The prefix is cut just before its "52" so that another offset can follow. For check this
        // leaves "x.pdb: invalid at offset ", and the text then goes on with 2147483647, the
        // largest size the program reads.
        QTest::addRow("%s, 3 GB file with a valid start", command)
            << c << QStringLiteral("long")
            << prefix.left(prefix.indexOf(QLatin1String("52"))) +
                   QStringLiteral("2147483647: the file has 3000000000 bytes, "
                                  "more than the 2147483647 this program reads");
        // The two placeholders are filled in by the test itself, because the offset of the record
        // is known only once the database has been built.
        QTest::addRow("%s, 1 GB file past its last record", command)
            << c << QStringLiteral("tail")
            << prefix.left(prefix.indexOf(QLatin1String("52"))) +
                   QStringLiteral("%1: record 1's data is %2 bytes long, more than 65535");
    }
}

void TestCliCommands::OnlyRegularFilesAreRead() {
    QFETCH(QString, command);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    TempDir dir;
    const QString path = dir.Path(QStringLiteral("x.pdb"));
    if (kind == QLatin1String("pipe")) {
        // Nobody writes to this pipe, so a plain open for reading would wait without end. That is
        // why the run below has a time limit.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("zero")) {
        // The symbolic link has an ordinary database name, so the answer must come from what the
        // link leads to and not from the name. Reading /dev/zero would never reach an end.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 3000000000 is more than 2147483647, the largest signed 32-bit number, so a size held in
        // 32 bits would overflow.
        qint64 size = 3000000000LL;
        // For the sparse kind nothing is written, so every byte reads as zero. The 32-byte name
        // then does have its NUL, and the first broken rule is the zero appInfoID at offset 52.
        if (kind != QLatin1String("sparse")) {
            // One record of one Byte field: valid up to its data, then a long run of zeros.
            PdbFixture f;
            f.AddField(QStringLiteral("B"), PdbFixture::Byte);
            f.AddRecord({1});
            QVERIFY(file.write(f.Build()) > 0);
            if (kind == QLatin1String("tail")) {
                // 1000000000 bytes stay below the size the program reads, so the size check passes
                // and the fault has to be found in the record itself.
                size = 1000000000LL;
                const quint32 offset = PdbFixture::RecordOffset(f.Build(), 0);
                // The last record reaches to the end of the file, so its length is the file size
                // less the offset of its data. That is far above the 65535 bytes a record may
                // have.
                message = message.arg(offset).arg(size - offset);
            }
        }
        // Growing the file by resize fills the gap with zeros without writing them, so on a file
        // system with sparse files the test needs hardly any disk space. The file object ends with
        // this block, which closes the file before the tool opens it.
        QVERIFY(file.resize(size));
    }
    QElapsedTimer timer;
    timer.start();
    // A sanitizer build reserves terabytes of address space for its shadow memory, so the
    // memory limit holds only for a plain build; the time limit holds for both.
#if defined(__SANITIZE_ADDRESS__)
    const qint64 memoryLimit = 0;
#else
    // The limit is 400 times 2^20, or 419430400 bytes. That is less than either large file, so a
    // command that loaded one of them whole could not succeed.
    const qint64 memoryLimit = qint64(400) << 20;
#endif
    const ToolRun run = ToolRun::Limited({command, QStringLiteral("x.pdb")}, dir.Path(QString()), 20000, memoryLimit);
    // The elapsed time is checked apart from the status, so a command that gives the right answer
    // only after a long read fails as well. The limit is 15 seconds, in milliseconds.
    QVERIFY2(timer.elapsed() < 15000, "the command did not end at once");
    QCOMPARE(run.status, 1);
    // check reports a broken database on standard output while info reports it on standard error,
    // so the two are joined before the search.
    QVERIFY2((run.out + run.err).contains(message), qPrintable(run.out + run.err));
}

// A target's name may take all 255 bytes a file name has: the new file is first written under
// a short temporary name beside it.
void TestCliCommands::LongFileNames_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("length");
    for (const char* command : {"create", "import"}) {
        // The lengths run up to 255, the longest file name. Adding any suffix to the target's own
        // name for a temporary file would fail at 255, and a longer suffix would already fail at
        // the smaller lengths.
        for (int length : {244, 250, 255})
            QTest::addRow("%s, %d bytes", command, length) << QString::fromLatin1(command) << length;
    }
}

void TestCliCommands::LongFileNames() {
    QFETCH(QString, command);
    QFETCH(int, length);
    TempDir dir;
    // The extension takes 4 of the bytes: for 255 the name is 251 letters and ".pdb". All
    // characters are ASCII, so the number of characters equals the number of bytes.
    const QString name = QString(length - 4, QLatin1Char('n')) + QStringLiteral(".pdb");
    QVERIFY(TempDir::WriteAll(dir.Path(QStringLiteral("in.csv")), "A\n1\n"));
    const QStringList args = command == QLatin1String("create") ? QStringList{command, name, QStringLiteral("A:Long")}
                                                                : QStringList{command, QStringLiteral("in.csv"), name};
    const ToolRun run = ToolRun::Start(args, dir.Path(QString()));
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(FieldTypes(dir.Path(name)), QStringList{QStringLiteral("A:Long")});
    // The list shows that the file has its full name and that the temporary one is gone. The order
    // holds because "in.csv" sorts before a name starting with "nn".
    QCOMPARE(FolderEntries(dir.Path(QString())), (QStringList{QStringLiteral("in.csv"), name}));
}

void TestCliCommands::CreateRefusesToOverwrite() {
    TempDir dir;
    const QString path = dir.Path(QStringLiteral("t.pdb"));
    QVERIFY(TempDir::WriteAll(path, "keep me"));
    const ToolRun refused = ToolRun::Start({QStringLiteral("create"), path, QStringLiteral("A:Long")});
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("already exists")), qPrintable(refused.err));
    // The refusal must come before the target is touched, so the old bytes are still there.
    QCOMPARE(ReadFile(path), QByteArray("keep me"));

    const ToolRun forced =
        ToolRun::Start({QStringLiteral("create"), path, QStringLiteral("A:Long"), QStringLiteral("--force")});
    QCOMPARE(forced.status, 0);
    QCOMPARE(FieldTypes(path), QStringList{QStringLiteral("A:Long")});
    QCOMPARE(FolderEntries(dir.Path(QString())), QStringList{QStringLiteral("t.pdb")});

    // A missing parent folder is not created on the way. The command fails with status 1, because
    // the command line itself was well formed.
    const ToolRun noFolder =
        ToolRun::Start({QStringLiteral("create"), dir.Path(QStringLiteral("missing/t.pdb")), QStringLiteral("A:Long")});
    QCOMPARE(noFolder.status, 1);
    QVERIFY2(noFolder.err.contains(QStringLiteral("does not exist")), qPrintable(noFolder.err));
}

void TestCliCommands::ImportReadsQuotesAndTypes() {
    TempDir dir;
    const QString csv = dir.Path(QStringLiteral("in.csv"));
    const QString pdb = dir.Path(QStringLiteral("out.pdb"));
    // One text covers many reading rules: an empty second line that is no record, CRLF and LF
    // endings side by side, a last line without an ending, a comma and doubled quotes inside
    // quotes, dates with and without a time, a time alone, and Booleans in mixed case or with
    // spaces around them.
    QVERIFY(TempDir::WriteAll(csv, "Name,Qty,Price,When,Ok,Small\r\n"
                                   "\r\n"
                                   "\"Apple, red\",3,1.5,2024-01-02,True,7\r\n"
                                   "\"say \"\"hi\"\"\",-4,2.25,2024-03-04 10:11:12,false,255\r\n"
                                   "\"  spaced  \",0,-0.5,14:05:00,TRUE,0\n"
                                   "Kraków \xE2\x82\xAC,12.5,1e3,31 Dec 9999 23:59:59, False ,12.5"));
    const ToolRun run =
        ToolRun::Start({QStringLiteral("import"), csv, pdb, QStringLiteral("--schema"),
                        QStringLiteral("Name:String,Qty:Int,Price:Single,When:Date,Ok:Boolean,Small:Byte")});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.contains(QStringLiteral("Imported 4 records")), qPrintable(run.out));
    // In the last row 12.5 becomes 12 in both the Int and the Byte column, and 1e3 becomes 1000 in
    // the Single column. The doubled quotes of the second row come back as one pair.
    QCOMPARE(RecordLines(pdb), (QStringList{QStringLiteral("Apple, red\t3\t1.5\t2 Jan 2024\tTrue\t7"),
                                            QStringLiteral("say \"hi\"\t-4\t2.25\t4 Mar 2024 10:11:12\tFalse\t255"),
                                            QStringLiteral("spaced\t0\t-0.5\t14:05:00\tTrue\t0"),
                                            QStringLiteral(u"Kraków €\t12\t1000\t31 Dec 9999 23:59:59\tFalse\t12")}));
    // Spaces inside quotes are kept in the file; the tab-delimited line above trims them.
    const auto table = DecodeFile(pdb);
    QVERIFY(table);
    // Records are counted from 0, so index 2 is the third row, the one with the quoted spaces.
    QCOMPARE(RecordValues(*table, 2).first(), QStringLiteral("  spaced  "));
    // The header's name comes from the target out.pdb and not from the text file.
    QCOMPARE(table->header.NameText(), QByteArray("out"));
}

// The file's byte-order mark is skipped; a U+FEFF after it is the text's own and is kept, in a
// field name as in a value.
void TestCliCommands::ImportKeepsAFeffAfterTheByteOrderMark() {
    TempDir dir;
    const QString csv = dir.Path(QStringLiteral("in.csv"));
    const QString pdb = dir.Path(QStringLiteral("out.pdb"));
    // The bytes EF BB BF are U+FEFF in UTF-8. The literal has to be split before "abc": a hex
    // escape takes every hex digit that follows, so the letters a, b and c would be read as part
    // of the last escape.
    QVERIFY(TempDir::WriteAll(csv, "\xEF\xBB\xBF\xEF\xBB\xBF"
                                   "Name\n\xEF\xBB\xBF"
                                   "abc\n"));
    const ToolRun run = ToolRun::Start({QStringLiteral("import"), csv, pdb});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const auto table = DecodeFile(pdb);
    QVERIFY(table);
    QCOMPARE(table->fields[0].name, QStringLiteral("\uFEFFName"));
    QCOMPARE(RecordValues(*table, 0), QStringList{QStringLiteral("\uFEFFabc")});
}

// The rows pin one principle: a column gets a number type only if its values keep their text when
// written back from that type. Where a number would return in another form the column stays
// String, so that nothing in the file is altered by a guess.
void TestCliCommands::ImportInfersTypes_data() {
    QTest::addColumn<QByteArray>("values");
    QTest::addColumn<QString>("type");
    QTest::newRow("whole numbers") << QByteArray("1\n-2\n2147483647") << QStringLiteral("Long");
    // 3000000000 is above 2147483647, so it is no Long, and a Single would write it as 3E+09. The
    // next row holds just that spelling and is taken as a Single.
    QTest::newRow("past the Long range") << QByteArray("1\n3000000000") << QStringLiteral("String");
    QTest::newRow("past the Long range as a Single writes it") << QByteArray("1\n3E+09") << QStringLiteral("Single");
    // This is 2^31, one past the largest Long. A Single can hold the value exactly, yet it writes
    // it in another form, and the text decides.
    QTest::newRow("a number a Single writes back otherwise") << QByteArray("2147483648") << QStringLiteral("String");
    QTest::newRow("decimals") << QByteArray("1.5\n2\n0.1") << QStringLiteral("Single");
    // Codes such as 02134 would lose their leading zero as numbers, so one such value makes the
    // whole column String.
    QTest::newRow("a leading zero") << QByteArray("02134\n10001") << QStringLiteral("String");
    QTest::newRow("a plus sign") << QByteArray("+5\n6") << QStringLiteral("String");
    QTest::newRow("a trailing zero") << QByteArray("2.50\n1") << QStringLiteral("String");
    // A Long has no negative zero and would return 0, losing the sign, while a Single keeps it.
    QTest::newRow("minus zero of a whole number") << QByteArray("-0\n1") << QStringLiteral("Single");
    QTest::newRow("an exponent a Single does not write") << QByteArray("1e5") << QStringLiteral("String");
    QTest::newRow("more digits than a Single keeps") << QByteArray("3.14159265358979") << QStringLiteral("String");
    // 16777217 is 2^24 + 1, the first whole number a Single cannot hold. Long is therefore tried
    // for whole numbers before Single; the other order would put the value at risk.
    QTest::newRow("a large whole number a Single rounds") << QByteArray("16777217") << QStringLiteral("Long");
    QTest::newRow("dates and times") << QByteArray("2024-01-02\n2 Jan 2024 10:11:12\n14:05:00")
                                     << QStringLiteral("Date");
    QTest::newRow("booleans") << QByteArray("True\nfalse\n TRUE ") << QStringLiteral("Boolean");
    QTest::newRow("a number among dates") << QByteArray("2024-01-02\n5") << QStringLiteral("String");
    // The quoted empty value is a value and not a skipped line. It is no number, so the column
    // becomes String although the other two values are whole numbers.
    QTest::newRow("an empty value among numbers") << QByteArray("1\n\"\"\n3") << QStringLiteral("String");
    QTest::newRow("words") << QByteArray("yes\nno") << QStringLiteral("String");
    // With no values there is nothing to infer from, and String is the type left.
    QTest::newRow("no rows") << QByteArray() << QStringLiteral("String");
}

void TestCliCommands::ImportInfersTypes() {
    QFETCH(QByteArray, values);
    QFETCH(QString, type);
    TempDir dir;
    const QString csv = dir.Path(QStringLiteral("in.csv"));
    const QString pdb = dir.Path(QStringLiteral("out.pdb"));
    // The values are put after a heading line and end without a line break, so each row also reads
    // a last line that the end of the file closes.
    QVERIFY(TempDir::WriteAll(csv, "V\n" + values));
    const ToolRun run = ToolRun::Start({QStringLiteral("import"), csv, pdb});
    QCOMPARE(run.status, 0);
    QCOMPARE(FieldTypes(pdb), QStringList{QStringLiteral("V:") + type});
}

// A number past the range of the --schema type is refused with the line and the value, in
// either locale; the largest magnitude the type holds is imported.
void TestCliCommands::ImportRefusesNumbersBeyondTheRange_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    // The number is about 1.2E+41. That is past the range of Single, Byte, Int and Long but well
    // within that of Double, which is why Double has no row with it.
    const QString digits42 = QStringLiteral("123456789012345678901234567890123456789012");
    QTest::newRow("Single 1e39") << "en_US"
                                 << "Single"
                                 << "1e39" << false;
    QTest::newRow("Single -3.5e38") << "en_US"
                                    << "Single"
                                    << "-3.5e38" << false;
    // The largest Single is about 3.4028234664E+38, and numbers up to about 3.40282357E+38 still
    // round to it. 3.4028236E+38 lies just beyond that point and is refused, whereas 3.4028235E+38
    // in the row for the largest is accepted, although it is slightly above the exact maximum.
    QTest::newRow("Single just past the largest") << "en_US"
                                                  << "Single"
                                                  << "3.4028236E+38" << false;
    QTest::newRow("Single 42 digits") << "en_US"
                                      << "Single" << digits42 << false;
    QTest::newRow("Single largest") << "en_US"
                                    << "Single"
                                    << "-3.4028235E+38" << true;
    QTest::newRow("de_DE Single 1E39") << "de_DE"
                                       << "Single"
                                       << "1E39" << false;
    // In this locale the comma is the decimal sign. The test writes a .txt file, whose values are
    // not split at commas, so the number stays in one piece.
    QTest::newRow("de_DE Single -3,5E+38") << "de_DE"
                                           << "Single"
                                           << "-3,5E+38" << false;
    QTest::newRow("de_DE Single just past the largest") << "de_DE"
                                                        << "Single"
                                                        << "3,4028236E+38" << false;
    QTest::newRow("de_DE Single 42 digits") << "de_DE"
                                            << "Single" << digits42 << false;
    QTest::newRow("de_DE Single largest") << "de_DE"
                                          << "Single"
                                          << "3,4028235E+38" << true;
    // The last digits matter: ...157E+308 is the largest Double, and ...159E+308 lies past the
    // point from which numbers no longer round back to it.
    QTest::newRow("Double just past the largest") << "en_US"
                                                  << "Double"
                                                  << "1.7976931348623159E+308" << false;
    QTest::newRow("Double -1.8e308") << "en_US"
                                     << "Double"
                                     << "-1.8e308" << false;
    QTest::newRow("Double largest") << "en_US"
                                    << "Double"
                                    << "1.7976931348623157E+308" << true;
    QTest::newRow("de_DE Double past the end") << "de_DE"
                                               << "Double"
                                               << "-1,8E+308" << false;
    QTest::newRow("de_DE Double largest") << "de_DE"
                                          << "Double"
                                          << "-1,7976931348623157E+308" << true;
    QTest::newRow("Byte 42 digits") << "en_US"
                                    << "Byte" << digits42 << false;
    QTest::newRow("Int 42 digits") << "de_DE"
                                   << "Int" << digits42 << false;
    QTest::newRow("Long 42 digits") << "en_US"
                                    << "Long" << digits42 << false;
}

void TestCliCommands::ImportRefusesNumbersBeyondTheRange() {
    QFETCH(QString, locale);
    QFETCH(QString, type);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    TempDir dir;
    const QString txt = dir.Path(QStringLiteral("in.txt"));
    const QString pdb = dir.Path(QStringLiteral("out.pdb"));
    QVERIFY(TempDir::WriteAll(txt, "A\n1\n" + text.toUtf8() + "\n"));
    const ToolRun run = ToolRun::StartInLocale(
        locale, {QStringLiteral("import"), txt, pdb, QStringLiteral("--schema"), QStringLiteral("A:") + type});
    if (!ok) {
        QCOMPARE(run.status, 1);
        // The text stops after "is not a" so that it fits "a Single" as well as "an Int". The
        // value is quoted as it was written in the file, with its own decimal sign.
        QVERIFY2(run.err.contains(QStringLiteral("line 3, field \"A\": \"%1\" is not a").arg(text)),
                 qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(pdb));
        return;
    }
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const auto table = DecodeFile(pdb);
    QVERIFY(table);
    // Some rows use the largest positive number and others the largest negative one; the absolute
    // value lets one comparison serve both. Index 1 is the second record, after the 1.
    const double value = std::fabs(RecordValues(*table, 1).first().toDouble());
    // A Single is compared as a float, because its decimal text read as a double need not equal
    // the maximum of float to the last bit.
    if (type == u"Single")
        QCOMPARE(float(value), std::numeric_limits<float>::max());
    else
        QCOMPARE(value, std::numeric_limits<double>::max());
}

// A two-digit year is 2000 to 2029 for 00 to 29 and 1930 to 1999 for 30 to 99, in a Date column
// of the schema and in one the import takes for dates.
void TestCliCommands::ImportReadsTwoDigitYears_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("values");
    QTest::addColumn<bool>("schema");
    QTest::addColumn<QList<int>>("years");
    // The years 29 and 30 stand on both sides of the switch: 29 becomes 2029 and 30 becomes 1930.
    // The day 15 cannot be a month, so exchanging day and month would not go unnoticed.
    QTest::newRow("en_US with --schema") << "en_US" << QByteArray("3/15/24\n3/15/00\n3/15/29\n3/15/30\n3/15/99") << true
                                         << QList<int>{2024, 2000, 2029, 1930, 1999};
    // Two-digit and four-digit years may stand in one column, and the column is still taken for
    // dates.
    QTest::newRow("en_US inferred") << "en_US" << QByteArray("3/15/24\n3/15/30\n3/15/2024") << false
                                    << QList<int>{2024, 1930, 2024};
    QTest::newRow("de_DE with --schema") << "de_DE" << QByteArray("15.03.24\n15.03.29\n15.03.30\n15.03.99") << true
                                         << QList<int>{2024, 2029, 1930, 1999};
    QTest::newRow("de_DE inferred") << "de_DE" << QByteArray("15.03.24\n15.03.30") << false << QList<int>{2024, 1930};
}

void TestCliCommands::ImportReadsTwoDigitYears() {
    QFETCH(QString, locale);
    QFETCH(QByteArray, values);
    QFETCH(bool, schema);
    QFETCH(QList<int>, years);
    TempDir dir;
    const QString txt = dir.Path(QStringLiteral("in.txt"));
    const QString pdb = dir.Path(QStringLiteral("out.pdb"));
    QVERIFY(TempDir::WriteAll(txt, "When\n" + values + "\n"));
    QStringList args{QStringLiteral("import"), txt, pdb};
    if (schema)
        args << QStringLiteral("--schema") << QStringLiteral("When:Date");
    const ToolRun run = ToolRun::StartInLocale(locale, args);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    // The type is checked in the rows without a schema too; had the import taken the dates for
    // text, reading them as day numbers below would mean nothing.
    QCOMPARE(FieldTypes(pdb), QStringList{QStringLiteral("When:Date")});
    const auto table = DecodeFile(pdb);
    QVERIFY(table);
    QCOMPARE(qsizetype(table->records.size()), years.size());
    for (qsizetype r = 0; r < years.size(); ++r) {
        const double day = RecordValues(*table, size_t(r)).first().toDouble();
        // A date is stored as a count of days from 30 December 1899, and the cast drops the part
        // of a day. 15 March 2024 is day 45366, for example. Every value in the table is a 15
        // March, so only the year has to be listed.
        QCOMPARE(QDate(1899, 12, 30).addDays(qint64(day)), QDate(years[r], 3, 15));
    }
}

// In a file of one column, empty lines after the last value are no records, as in a file of
// several; an empty line between values is an empty value.
void TestCliCommands::ImportOneColumnEndsAtItsLastValue_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("values");
    const QStringList longs{QStringLiteral("--schema"), QStringLiteral("n:Long")};
    // With one column an empty line and a record with an empty value look the same. The place
    // decides: the two empty lines after 2 are dropped, so the Long column does not meet an empty
    // value.
    QTest::newRow("numbers") << QByteArray("n\n1\n2\n\n\n") << QStringList{}
                             << QStringList{QStringLiteral("1"), QStringLiteral("2")};
    QTest::newRow("numbers with --schema")
        << QByteArray("n\r\n1\r\n2\r\n\r\n") << longs << QStringList{QStringLiteral("1"), QStringLiteral("2")};
    QTest::newRow("after the empty second line")
        << QByteArray("n\r\n\r\n7\r\n\r\n\r\n") << longs << QStringList{QStringLiteral("7")};
    // The empty line between a and b counts as a record with an empty text, while the one after b
    // does not, so three values come back.
    QTest::newRow("texts with an empty one between")
        << QByteArray("n\na\n\nb\n\n") << QStringList{}
        << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")};
}

void TestCliCommands::ImportOneColumnEndsAtItsLastValue() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, options);
    QFETCH(QStringList, values);
    TempDir dir;
    const QString txt = dir.Path(QStringLiteral("in.txt"));
    const QString pdb = dir.Path(QStringLiteral("out.pdb"));
    QVERIFY(TempDir::WriteAll(txt, text));
    const ToolRun run = ToolRun::Start(QStringList{QStringLiteral("import"), txt, pdb} + options);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const auto table = DecodeFile(pdb);
    QVERIFY(table);
    QStringList got;
    // The values are read in file order, and comparing the whole list checks their number as well
    // as their content.
    for (size_t r = 0; r < table->records.size(); ++r)
        got << RecordValues(*table, r).first();
    QCOMPARE(got, values);
}

void TestCliCommands::ImportErrors_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");

    const QStringList longs{QStringLiteral("--schema"), QStringLiteral("A:Long,B:Long")};
    auto schema = [](const char* x) { return QStringList{QStringLiteral("--schema"), QString::fromUtf8(x)}; };
    QTest::newRow("value that is no Long") << QByteArray("A,B\r\n\r\n1,2\r\n1,x\r\n") << longs
                                           << QStringLiteral("line 4, field \"B\": \"x\" is not a Long");
    QTest::newRow("Int out of range") << QByteArray("A\n40000\n") << schema("A:Int")
                                      << QStringLiteral("line 2, field \"A\": \"40000\" is not an Int");
    // 255 is the largest Byte, which ImportReadsQuotesAndTypes imports, and 256 is the first
    // number refused.
    QTest::newRow("Byte out of range") << QByteArray("A\n1\n256\n") << schema("A:Byte")
                                       << QStringLiteral("line 3, field \"A\": \"256\" is not a Byte");
    QTest::newRow("Boolean that is neither") << QByteArray("A\nyes\n") << schema("A:Boolean")
                                             << QStringLiteral("line 2, field \"A\": \"yes\" is not a Boolean");
    QTest::newRow("text that is no date")
        << QByteArray("A\nsoon\n") << schema("A:Date") << QStringLiteral("line 2, field \"A\": \"soon\" is not a Date");
    QTest::newRow("date past 9999") << QByteArray("A\n10000-01-01\n") << schema("A:Date")
                                    << QStringLiteral("is not a Date");
    QTest::newRow("Double that is no number")
        << QByteArray("A\n1e999\n") << schema("A:Double") << QStringLiteral("\"1e999\" is not a Double");
    // The message has the singular for one value and the plural for several, so this row and the
    // next check both forms.
    QTest::newRow("too few values") << QByteArray("A,B\r\n1,2\r\n3\r\n") << QStringList{}
                                    << QStringLiteral("line 3: 1 value where the first line names 2 fields");
    QTest::newRow("too many values") << QByteArray("A,B\r\n1,2,3\r\n") << QStringList{}
                                     << QStringLiteral("line 2: 3 values where the first line names 2 fields");
    // With more than one column an empty line between rows cannot be a record of empty values, so
    // it is an error. Only the second line and the lines after the last row may be empty.
    QTest::newRow("empty line inside the rows")
        << QByteArray("A,B\r\n1,2\r\n\r\n3,4\r\n") << QStringList{} << QStringLiteral("line 3: an empty line");
    QTest::newRow("control character") << QByteArray("A\r\n\"a\tb\"\r\n") << QStringList{}
                                       << QStringLiteral("line 2, field \"A\": the text holds a control character");
    QTest::newRow("line break inside quotes")
        << QByteArray("A,B\r\n1,\"x\r\ny\"\r\n") << QStringList{}
        << QStringLiteral("line 2, field \"B\": the text holds a control character");
    QTest::newRow("text too long for a record") << QByteArray("A\n") + QByteArray(70000, 'x') << QStringList{}
                                                << QStringLiteral("line 2, field \"A\": the text is 70000 bytes long");
    // Each text alone fits within 65535 bytes, so the check of single fields passes and only the
    // sum is too large. The record takes 4 bytes more than the 80000 of the two texts.
    QTest::newRow("record too long") << QByteArray("A,B\n") + QByteArray(40000, 'x') + ',' + QByteArray(40000, 'y')
                                     << QStringList{} << QStringLiteral("line 2: the record takes 80004 bytes");
    {
        QByteArray many("A\r\n\r\n");
        for (int i = 0; i < 65536; ++i)
            many += "1\r\n";
        QTest::newRow("65536 rows") << many << QStringList{} << QStringLiteral("line 65538: more than 65535 rows");
    }
    QTest::newRow("quote never closed") << QByteArray("A,B\r\n1,\"open\r\n") << QStringList{}
                                        << QStringLiteral("line 2: a quoted value has no closing quote");
    // FF and FE never occur in valid UTF-8. The line is still counted, so the message leads to the
    // place and does not refuse the file as a whole.
    QTest::newRow("bytes that are not UTF-8") << QByteArray("A\r\nok\r\n\xFF\xFE\r\n") << QStringList{}
                                              << QStringLiteral("line 3: the text is not valid UTF-8");
    QTest::newRow("two columns of one name")
        << QByteArray("A,A\r\n1,2\r\n") << QStringList{} << QStringLiteral("line 1: two fields are named \"A\"");
    QTest::newRow("empty column name") << QByteArray("A,\r\n1,2\r\n") << QStringList{}
                                       << QStringLiteral("line 1: a field name is empty");
    // Both lists of names are printed in the message, those of the text first, so the user can see
    // which one differs.
    QTest::newRow("names unlike the schema")
        << QByteArray("A,C\r\n1,2\r\n") << longs
        << QStringLiteral("line 1: the fields A, C differ from those of --schema (A, B)");
    QTest::newRow("empty file") << QByteArray() << QStringList{} << QStringLiteral("the file is empty");
}

void TestCliCommands::ImportErrors() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    TempDir dir;
    const QString csv = dir.Path(QStringLiteral("in.csv"));
    QVERIFY(TempDir::WriteAll(csv, text));
    // The options are added after the two file names, which shows that the command accepts them
    // there.
    const ToolRun run =
        ToolRun::Start(QStringList{QStringLiteral("import"), csv, dir.Path(QStringLiteral("out.pdb"))} + options);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    // Only the text file may be left. This holds for errors in the first line as well as for those
    // found after thousands of good rows, so neither a half-written database nor a temporary file
    // remains.
    QCOMPARE(FolderEntries(dir.Path(QString())), QStringList{QStringLiteral("in.csv")});
}

void TestCliCommands::CheckReportsTheBrokenRule() {
    TempDir dir;
    const QString good = dir.Path(QStringLiteral("good.pdb"));
    const QString bad = dir.Path(QStringLiteral("bad.pdb"));
    QCOMPARE(ToolRun::Start({QStringLiteral("create"), good, QStringLiteral("A:Long")}).status, 0);
    QByteArray bytes = ReadFile(good);
    // The four bytes from offset 52 hold appInfoID. Setting them to zero breaks exactly one rule
    // and leaves the length of the file and all other bytes as they were.
    bytes[52] = bytes[53] = bytes[54] = bytes[55] = 0; // appInfoID
    QVERIFY(TempDir::WriteAll(bad, bytes));

    // The good file comes first and is still reported as valid, but a single bad file is enough
    // for status 1.
    const ToolRun run = ToolRun::Start({QStringLiteral("check"), good, bad});
    QCOMPARE(run.status, 1);
    // A broken database is the result check was asked for, so it goes to standard output. A file
    // that cannot be read at all is an error of the command and goes to standard error, as the
    // last part of this test shows.
    QCOMPARE(run.out, good + QStringLiteral(": valid (0 records, 1 field)\n") + bad +
                          QStringLiteral(": invalid at offset 52: appInfoID is 0: the file has no schema block\n"));
    const ToolRun info = ToolRun::Start({QStringLiteral("info"), bad});
    QCOMPARE(info.status, 1);
    QVERIFY2(info.err.contains(QStringLiteral("offset 52")), qPrintable(info.err));
    const ToolRun missing = ToolRun::Start({QStringLiteral("check"), dir.Path(QStringLiteral("none.pdb"))});
    QCOMPARE(missing.status, 1);
    QVERIFY2(missing.err.contains(QStringLiteral("cannot read")), qPrintable(missing.err));
}

void TestCliCommands::FieldNamesTheFormatRefuses_data() {
    QTest::addColumn<QStringList>("args"); // the text file in.csv holds the names A,A
    QTest::addColumn<QString>("message");
    auto S = [](const char* x) { return QString::fromUtf8(x); };
    QTest::newRow("two of one name on the text's first line")
        << QStringList{S("import"), S("in.csv"), S("n.pdb")} << S("two fields are named \"A\"");
    QTest::newRow("two of one name in --schema")
        << QStringList{S("import"), S("in.csv"), S("n.pdb"), S("--schema=A:Long,A:Long")}
        << S("two fields are named \"A\"");
    // The heading of in.csv has a fault of its own, the double A, yet the expected message is
    // about the schema. The names in the schema are thus checked before those in the text.
    QTest::newRow("an empty name in --schema")
        << QStringList{S("import"), S("in.csv"), S("n.pdb"), S("--schema=A:Long,:Long")} << S("a field name is empty");
    QTest::newRow("two of one name in create")
        << QStringList{S("create"), S("n.pdb"), S("A:Long"), S("A:String")} << S("two fields are named \"A\"");
    // Arguments of create are not split at commas, so "A,B" arrives as one name and is refused as
    // such. In a --schema list the same comma would separate two fields.
    QTest::newRow("a comma in a name in create")
        << QStringList{S("create"), S("n.pdb"), S("A,B:Long")} << S("holds a comma");
    QTest::newRow("an empty name in create")
        << QStringList{S("create"), S("n.pdb"), S(":Long")} << S("a field name is empty");
}

// Names the format does not allow fail the command with one status, wherever they come from.
void TestCliCommands::FieldNamesTheFormatRefuses() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    TempDir dir;
    QVERIFY(TempDir::WriteAll(dir.Path(QStringLiteral("in.csv")), "A,A\r\n1,2\r\n"));
    const ToolRun run = ToolRun::Start(args, dir.Path(QString()));
    // The command line was well formed and only the names are not allowed, so the status is 1 and
    // no hint to the help follows. An entry without a type, in contrast, is a usage error with
    // status 2.
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY2(!run.err.contains(QStringLiteral("--help")), qPrintable(run.err));
    QCOMPARE(FolderEntries(dir.Path(QString())), QStringList{QStringLiteral("in.csv")});
}

void TestCliCommands::CountsInMessages_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<QStringList>("expected"); // import, export, check and create lines
    // The four expected texts are matched with the four runs by position, so their order has to
    // stay the same in both lists.
    QTest::newRow("one") << 1
                         << QStringList{QStringLiteral("Imported 1 record into"),
                                        QStringLiteral("Exported 1 record from"),
                                        QStringLiteral(": valid (1 record, 1 field)"),
                                        QStringLiteral("with 1 field and no records")};
    QTest::newRow("two") << 2
                         << QStringList{QStringLiteral("Imported 2 records into"),
                                        QStringLiteral("Exported 2 records from"),
                                        QStringLiteral(": valid (2 records, 1 field)"),
                                        QStringLiteral("with 1 field and no records")};
}

void TestCliCommands::CountsInMessages() {
    QFETCH(int, records);
    QFETCH(QStringList, expected);
    TempDir dir;
    const QString csv = dir.Path(QStringLiteral("in.csv"));
    const QString pdb = dir.Path(QStringLiteral("t.pdb"));
    // The second row is added only when the count is 2; a table row with any other number would
    // need more here. The empty second line is not counted as a record.
    QVERIFY(TempDir::WriteAll(csv, "A\r\n\r\n1\r\n" + QByteArray(records == 2 ? "2\r\n" : "")));
    // The elements of a braced list are evaluated from left to right, so import has made t.pdb
    // before export and check read it. Moving the import further down would make them fail.
    const QList<ToolRun> runs{
        ToolRun::Start({QStringLiteral("import"), csv, pdb}),
        ToolRun::Start({QStringLiteral("export"), pdb, dir.Path(QStringLiteral("out.csv"))}),
        ToolRun::Start({QStringLiteral("check"), pdb}),
        ToolRun::Start({QStringLiteral("create"), dir.Path(QStringLiteral("new.pdb")), QStringLiteral("A:Long")})};
    for (qsizetype i = 0; i < runs.size(); ++i) {
        QCOMPARE(runs[i].status, 0);
        QVERIFY2(runs[i].out.contains(expected[i]), qPrintable(runs[i].out));
    }
}

// The delimiter column is not passed to the tool. It is what the tool should have worked out from
// the extension or the option, and the test hands it to the export module directly.
void TestCliCommands::ExportWritesTheExportModulesBytes_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("delimiter");
    QTest::newRow("csv by extension") << QStringLiteral("out.csv") << QStringList{} << QStringLiteral(",");
    QTest::newRow("txt by extension") << QStringLiteral("out.txt") << QStringList{} << QStringLiteral("\t");
    // A given option wins over the extension: the name ends in .txt, which alone would mean tabs.
    QTest::newRow("comma chosen for a txt name")
        << QStringLiteral("out.txt") << QStringList{QStringLiteral("--delimiter"), QStringLiteral("comma")}
        << QStringLiteral(",");
}

void TestCliCommands::ExportWritesTheExportModulesBytes() {
    QFETCH(QString, target);
    QFETCH(QStringList, options);
    QFETCH(QString, delimiter);
    TempDir dir;
    const QString csv = dir.Path(QStringLiteral("in.csv"));
    const QString pdb = dir.Path(QStringLiteral("t.pdb"));
    // The values are those where a copy could easily differ: quotes and a comma inside a text, a
    // text of spaces only, and dates with and without a time.
    QVERIFY(TempDir::WriteAll(
        csv, "Name,N,When\r\n\r\n\"a \"\"b\"\", c\",1,2024-05-06 07:08:09\r\n\"  \",2,1 Jan 1900\r\n"));
    QCOMPARE(ToolRun::Start({QStringLiteral("import"), csv, pdb}).status, 0);

    const ToolRun run = ToolRun::Start(QStringList{QStringLiteral("export"), pdb, dir.Path(target)} + options);
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.contains(QStringLiteral("Exported 2 records")), qPrintable(run.out));
    const QString direct = dir.Path(QStringLiteral("direct.out"));
    // The export module is called inside the test process on the same database, and its file is
    // compared byte for byte with the tool's. The test therefore does not say what an export looks
    // like, only that the tool neither adds nor changes anything.
    QVERIFY(TextExport::ExportToText(pdb, direct, delimiter, QStringLiteral("test")).ok);
    QCOMPARE(ReadFile(dir.Path(target)), ReadFile(direct));
}

void TestCliCommands::ExportErrors() {
    TempDir dir;
    const QString pdb = dir.Path(QStringLiteral("t.pdb"));
    const QString target = dir.Path(QStringLiteral("t.csv"));
    QCOMPARE(ToolRun::Start({QStringLiteral("create"), pdb, QStringLiteral("A:Long")}).status, 0);
    QVERIFY(TempDir::WriteAll(target, "old"));

    const ToolRun exists = ToolRun::Start({QStringLiteral("export"), pdb, target});
    QCOMPARE(exists.status, 1);
    QVERIFY2(exists.err.contains(QStringLiteral("already exists")), qPrintable(exists.err));
    // The status alone would not show whether the target had been emptied before the refusal, so
    // its old content is read back.
    QCOMPARE(ReadFile(target), QByteArray("old"));

    const ToolRun missing = ToolRun::Start(
        {QStringLiteral("export"), dir.Path(QStringLiteral("none.pdb")), dir.Path(QStringLiteral("x.csv"))});
    QCOMPARE(missing.status, 1);
    QVERIFY2(missing.err.contains(QStringLiteral("does not exist")), qPrintable(missing.err));

    const QString notPdb = dir.Path(QStringLiteral("text.pdb"));
    QVERIFY(TempDir::WriteAll(notPdb, "just text"));
    // The target y.csv does not exist, so the refusal can only come from the source. The next run
    // gives the same source an existing target to fix the order of the two checks.
    const ToolRun notDb = ToolRun::Start({QStringLiteral("export"), notPdb, dir.Path(QStringLiteral("y.csv"))});
    QCOMPARE(notDb.status, 1);
    // The apostrophe in the message is U+00B4, an acute accent and not the ASCII character, so it
    // is written as an escape to keep an editor from changing it.
    QVERIFY2(notDb.err.contains(QStringLiteral(u"The file selected isn\u00B4t a PDB")), qPrintable(notDb.err));

    // An existing target is named before the source is found not to be a database.
    const ToolRun notDbExists = ToolRun::Start({QStringLiteral("export"), notPdb, target});
    QCOMPARE(notDbExists.status, 1);
    QVERIFY2(notDbExists.err.contains(QStringLiteral("already exists")), qPrintable(notDbExists.err));
    QVERIFY2(!notDbExists.err.contains(QStringLiteral("PDB")), qPrintable(notDbExists.err));

    const ToolRun forced = ToolRun::Start({QStringLiteral("export"), pdb, target, QStringLiteral("--force")});
    QCOMPARE(forced.status, 0);
    // A database without records still gives the line of field names and the empty second line,
    // the same shape that import reads.
    QCOMPARE(ReadFile(target), QByteArray("A\r\n\r\n"));
    // Neither x.csv nor y.csv is in the list: the exports that failed left no target behind.
    QCOMPARE(FolderEntries(dir.Path(QString())),
             (QStringList{QStringLiteral("t.csv"), QStringLiteral("t.pdb"), QStringLiteral("text.pdb")}));
}

// A long export tells its progress only to a terminal: with standard error a pipe it says
// nothing there, and its output is the export window's.
void TestCliCommands::ExportShowsNoProgressOffATerminal() {
    TempDir dir;
    const QString csv = dir.Path(QStringLiteral("in.csv"));
    const QString pdb = dir.Path(QStringLiteral("t.pdb"));
    // The text begins as an exported file does, with the names and an empty line. The rows run
    // from "row 0",0 to "row 5999",5999.
    QByteArray rows = "Name,N\r\n\r\n";
    for (int i = 0; i < 6000; ++i)
        rows += "\"row " + QByteArray::number(i) + "\"," + QByteArray::number(i) + "\r\n";
    QVERIFY(TempDir::WriteAll(csv, rows));
    QCOMPARE(ToolRun::Start({QStringLiteral("import"), csv, pdb}).status, 0);

    const ToolRun run = ToolRun::Start({QStringLiteral("export"), pdb, dir.Path(QStringLiteral("out.txt"))});
    QCOMPARE(run.status, 0);
    // ToolRun collects standard error, so it is not a terminal here. The stream must be completely
    // empty, because a script reading it would take progress text for an error.
    QCOMPARE(run.err, QString());
    QVERIFY2(run.out.contains(QStringLiteral("Exported 6000 records")), qPrintable(run.out));
    const QString direct = dir.Path(QStringLiteral("direct.txt"));
    QVERIFY(TextExport::ExportToText(pdb, direct, QStringLiteral("\t"), QStringLiteral("test")).ok);
    // The comparison with a direct export shows that following the progress changes nothing in the
    // file, even over many records.
    QCOMPARE(ReadFile(dir.Path(QStringLiteral("out.txt"))), ReadFile(direct));
}

// The tool hands print and its help to a program of its own; a copy of the tool without it
// says so and does every other command. Outside Windows, a copy of the starter without the tool
// program says that it cannot start it, whatever the command.
void TestCliCommands::PrintProgramMissing() {
    TempDir dir;
#ifdef QM_PDB_TOOL_PROGRAM
    // In this build the tool consists of a starter and the tool program proper. The copies go into
    // an empty folder one at a time, so each missing program can be tested alone.
    const QString starter = dir.Path(QStringLiteral("quillmark-pdb"));
    QVERIFY(QFile::copy(QStringLiteral(QM_PDB_TOOL), starter));
    // Without the tool program even --version fails, since the starter has no answers of its own.
    // The three arguments stand for a handed-on command, an ordinary one and an option.
    for (const QString& command : {QStringLiteral("print"), QStringLiteral("check"), QStringLiteral("--version")}) {
        const ToolRun run =
            ToolRun::StartProgram(starter, {command}, QString(), QProcessEnvironment::systemEnvironment());
        QCOMPARE(run.status, 1);
        // The message names the program without its folder and ends with the system's own text for
        // a missing file.
        QCOMPARE(run.err,
                 QStringLiteral("quillmark-pdb: cannot start quillmark-pdb-tool: No such file or directory\n"));
        QCOMPARE(run.out, QString());
    }
    // From here on the tool program lies beside the starter and only the print program is missing,
    // which is the state the other build reaches with its single copy.
    const QString alone = dir.Path(QStringLiteral("quillmark-pdb-tool"));
    QVERIFY(QFile::copy(QStringLiteral(QM_PDB_TOOL_PROGRAM), alone));
    // Run through the starter, which finds the tool beside it but no print program.
    const QString program = starter;
#else
    const QString alone = dir.Path(QStringLiteral("quillmark-pdb"));
    QVERIFY(QFile::copy(QStringLiteral(QM_PDB_TOOL), alone));
    const QString program = alone;
#endif
    const QStringList samples{QStringLiteral(QM_SAMPLES_DIR "/customers.pdb")};
    // The plain --help is tried along with print because it too depends on the print program and
    // fails without it.
    for (const QStringList& args :
         {QStringList{QStringLiteral("print")} + samples + QStringList{dir.Path(QStringLiteral("c.pdf"))},
          QStringList{QStringLiteral("--help")}}) {
        const ToolRun run = ToolRun::StartProgram(program, args, QString(), QProcessEnvironment::systemEnvironment());
        QCOMPARE(run.status, 1);
        // The folder of the temporary copy stands between the two parts of the message, so they
        // are checked separately and the path is left open.
        QVERIFY2(run.err.startsWith(QStringLiteral("quillmark-pdb: cannot start ")) &&
                     run.err.contains(QStringLiteral("quillmark-pdb-print: ")),
                 qPrintable(run.err));
    }
    QVERIFY(!QFile::exists(dir.Path(QStringLiteral("c.pdf"))));
    // The same copy then checks a sample database with success, so the missing print program
    // affects only what is handed to it.
    const ToolRun check = ToolRun::StartProgram(program, QStringList{QStringLiteral("check")} + samples, QString(),
                                                QProcessEnvironment::systemEnvironment());
    QCOMPARE(check.status, 0);
}

// Where the system does not tell a program its own file (no /proc), the starter finds itself
// from how it was started, by its path or by its name in PATH, and so its programs. Needs a mount
// namespace of its own (root and unshare), to hide /proc from it alone.
void TestCliCommands::StarterWithoutProc() {
#if !defined(QM_PDB_TOOL_PROGRAM)
    QSKIP("the starter is built outside Windows only");
#elif defined(QM_SANITIZED)
    QSKIP("the sanitizers' own start-up reads /proc");
#else
    const QFileInfo starter(QStringLiteral(QM_PDB_TOOL));
    // An empty file system is mounted over /proc, and the test command then makes sure that
    // /proc/self/exe is really gone. Without it the starter could still find itself in the usual
    // way and the test would pass without proving anything.
    const QString hidden = QStringLiteral("mount -t tmpfs none /proc && test ! -e /proc/self/exe && ");
    const QString print = QStringLiteral(" print \"$1\" \"$2\" --force");
    TempDir dir;
    // With sh -c the arguments after the script become $0, $1 and $2: the starter's folder, the
    // sample database and the PDF to write. Passed like this and quoted in the script, paths with
    // spaces stay whole.
    const QStringList args{starter.absolutePath(), QStringLiteral(QM_SAMPLES_DIR "/customers.pdb"),
                           dir.Path(QStringLiteral("c.pdf"))};
    // The first form starts the program by its full path. The second gives only its name, with a
    // PATH holding nothing but its folder, so the starter has to search PATH itself to learn where
    // it lies.
    for (const QString& started :
         {QStringLiteral("\"$0\"/quillmark-pdb"), QStringLiteral("PATH=\"$0\" quillmark-pdb")}) {
        QProcess process;
        // The private propagation keeps the mount inside the new namespace; otherwise /proc could
        // disappear for the rest of the system too.
        process.start(QStringLiteral("unshare"),
                      QStringList{QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                                  QStringLiteral("sh"), QStringLiteral("-c"),
                                  hidden + started + QStringLiteral(" --version && ") + started + print} +
                          args);
        QVERIFY(process.waitForFinished(60000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // Making a namespace needs rights that many systems do not give. A failure whose error
        // text names unshare or mount counts as such a case and skips the test, while any other
        // failure is reported by the check below.
        if (process.exitCode() != 0 &&
            (err.contains(QStringLiteral("unshare")) || err.contains(QStringLiteral("mount"))))
            QSKIP(qPrintable(QStringLiteral("no mount namespace of its own here: ") + err.trimmed()));
        QVERIFY2(process.exitCode() == 0, qPrintable(started + QStringLiteral(": ") + err));
        // The output begins with the version line, so the starter found the tool program before
        // print was tried.
        QVERIFY(QString::fromUtf8(process.readAllStandardOutput()).startsWith(QStringLiteral("quillmark-pdb ")));
        // Removing the file succeeds only if print has written it, which proves that the print
        // program was found as well. It also makes the second round start without a PDF of the
        // first.
        QVERIFY(QFile::remove(dir.Path(QStringLiteral("c.pdf"))));
    }
#endif
}

// The macro supplies a main function with a core application and no graphical one, so the tests
// run without a display. The moc file has to be included below because the class with Q_OBJECT is
// declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestCliCommands)
#include "test_cli_commands.moc"
