// quillmark-pdb and the files it writes: a target that is the command's own source, by any
// name or link, or that is no regular file, is refused by every writer; a full disk is named as the reason; a
// comma-delimited export reads back through the import in every locale.
#include "TableValues.h"
#include "ToolRun.h"

#include "fixtures/PdbFixture.h"
#include "fixtures/TempDir.h"
#include "pdb/modDB.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The address space an import may take in the tests that feed it endless input. A sanitizer build
// reserves terabytes of address space for its shadow memory, so the limit holds only for a plain
// build (0: none).
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kImportMemoryLimit = 0;
#else
constexpr qint64 kImportMemoryLimit = qint64(2) << 30;
#endif

QStringList RecordLines(const QString& xPath) {
    QStringList lines;
    if (!modDB::OpenDatabase(xPath))
        return {QStringLiteral("<does not open>")};
    lines << modDB::FieldNamesLine(QStringLiteral("\t"));
    qint16 first = modDB::True;
    QString line;
    while (modDB::ReadRecordLine(first, line, QStringLiteral("\t")) != -1)
        lines << line;
    modDB::CloseDatabase();
    return lines;
}

// Makes xLink lead to xFile: "same" is the file's own path, "relative" the same from its folder,
// "spelled" another spelling of it, "folderlink" its name through a link to its folder,
// "symlink" and "hardlink" a new link of that kind.
QString LeadTo(const QString& xFile, const QString& xHow, const QString& xLink) {
    if (xHow == QLatin1String("same") || xHow == QLatin1String("bare"))
        return xFile;
    if (xHow == QLatin1String("relative"))
        return QStringLiteral("./") + QFileInfo(xFile).fileName();
    if (xHow == QLatin1String("folderlink")) {
        const QFileInfo info(xFile);
        const QString link = info.absolutePath() + QStringLiteral("/folder-link");
        return QFile::link(info.absolutePath(), link) ? link + QLatin1Char('/') + info.fileName() : QString();
    }
    if (xHow == QLatin1String("spelled")) {
        const QFileInfo info(xFile);
        QDir(info.absolutePath()).mkdir(QStringLiteral("sub"));
        return info.absolutePath() + QStringLiteral("/sub/../") + info.fileName();
    }
    if (xHow == QLatin1String("symlink"))
        return QFile::link(xFile, xLink) ? xLink : QString();
    return ::link(QFile::encodeName(xFile).constData(), QFile::encodeName(xLink).constData()) == 0 ? xLink : QString();
}

// Every name in a folder, dangling links, pipes and devices included.
QStringList Entries(const QString& xFolder) {
    return QDir(xFolder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QString SmallTable(const TempDir& xDir) {
    PdbFixture table;
    table.AddField(QStringLiteral("A"), PdbFixture::Long).AddRecord({7});
    const QString path = xDir.Path(QStringLiteral("t.pdb"));
    return table.Save(path) ? path : QString();
}

} // namespace

class TestCliFiles : public QObject {
    Q_OBJECT

private slots:
    void SourceAsTargetIsRefused_data();
    void SourceAsTargetIsRefused();
    void ExportReplacesALinkNeverFollowsIt_data();
    void ExportReplacesALinkNeverFollowsIt();
    void WritersRefuseWhatTheyCannotReplace_data();
    void WritersRefuseWhatTheyCannotReplace();
    void SourceThatIsNoFileIsNamed_data();
    void SourceThatIsNoFileIsNamed();
    void EveryLineIsEscaped_data();
    void EveryLineIsEscaped();
    void ImportReadsOnlyARegularFile_data();
    void ImportReadsOnlyARegularFile();
    void ImportStopsAtWhatNoTableHolds_data();
    void ImportStopsAtWhatNoTableHolds();
    void BadTextIsToldOnItsLine_data();
    void BadTextIsToldOnItsLine();
    void FullDiskNamesTheReason_data();
    void FullDiskNamesTheReason();
    void CommaExportImportsBackInEveryLocale_data();
    void CommaExportImportsBackInEveryLocale();
    void RealNumbersComeBackBitForBit_data();
    void RealNumbersComeBackBitForBit();
    void NameThatExistsIsTheFileRead_data();
    void NameThatExistsIsTheFileRead();
};

void TestCliFiles::SourceAsTargetIsRefused_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("message");
    const QString exported = QStringLiteral("is the source database itself");
    const QString imported = QStringLiteral("is the text file being imported");
    QTest::newRow("print to its own name") << "print"
                                           << "same" << true << exported;
    QTest::newRow("print to its own name, without --force") << "print"
                                                            << "same" << false << exported;
    QTest::newRow("print to its name from its folder") << "print"
                                                       << "relative" << true << exported;
    QTest::newRow("print to another spelling") << "print"
                                               << "spelled" << true << exported;
    QTest::newRow("print through a link to its folder") << "print"
                                                        << "folderlink" << true << exported;
    QTest::newRow("print to a symbolic link") << "print"
                                              << "symlink" << true << exported;
    QTest::newRow("print to a hard link") << "print"
                                          << "hardlink" << true << exported;
    QTest::newRow("print of the name without .pdb to the file") << "print"
                                                                << "bare" << true << exported;
    QTest::newRow("export to its own name") << "export"
                                            << "same" << true << exported;
    QTest::newRow("export to its own name, without --force") << "export"
                                                             << "same" << false << exported;
    QTest::newRow("export to another spelling") << "export"
                                                << "spelled" << true << exported;
    QTest::newRow("export to a symbolic link") << "export"
                                               << "symlink" << true << exported;
    QTest::newRow("export to a hard link") << "export"
                                           << "hardlink" << true << exported;
    QTest::newRow("import into its own name") << "import"
                                              << "same" << true << imported;
    QTest::newRow("import into another spelling") << "import"
                                                  << "spelled" << true << imported;
    QTest::newRow("import into a symbolic link") << "import"
                                                 << "symlink" << true << imported;
    QTest::newRow("import into a hard link") << "import"
                                             << "hardlink" << true << imported;
}

// Nothing is written and the source keeps its bytes, whatever name leads to it.
void TestCliFiles::SourceAsTargetIsRefused() {
    QFETCH(QString, command);
    QFETCH(QString, how);
    QFETCH(bool, force);
    QFETCH(QString, message);
    TempDir dir;
    QString source;
    if (command != QLatin1String("import")) {
        PdbFixture table;
        table.AddField(QStringLiteral("A"), PdbFixture::Long).AddRecord({7});
        source = dir.Path(QStringLiteral("t.pdb"));
        QVERIFY(table.Save(source));
    } else {
        source = dir.Path(QStringLiteral("x.csv"));
        QVERIFY(TempDir::WriteAll(source, "A\r\n\r\n7\r\n"));
    }
    const QByteArray original = TempDir::ReadAll(source);
    const QString target = LeadTo(source, how, dir.Path(QStringLiteral("link.csv")));
    QVERIFY(!target.isEmpty());
    QString named = source;
    if (how == QLatin1String("bare"))
        named.chop(4);
    QStringList args{command, named, target};
    if (force)
        args << QStringLiteral("--force");
    const ToolRun run = ToolRun::Start(args, dir.Path(QStringLiteral(".")));
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    QCOMPARE(TempDir::ReadAll(source), original);
    QCOMPARE(QFileInfo(target).isSymLink(), how == QLatin1String("symlink"));
}

void TestCliFiles::ExportReplacesALinkNeverFollowsIt_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("regular file") << "file";
    QTest::newRow("link to an existing file") << "link";
    QTest::newRow("dangling link") << "dangling";
    QTest::newRow("link to a folder") << "folderlink";
}

// Whatever stands at the target's name counts as there: refused without --force, replaced with
// it, a link by a regular file, and the link's destination never changes.
void TestCliFiles::ExportReplacesALinkNeverFollowsIt() {
    QFETCH(QString, kind);
    TempDir dir;
    const QString source = SmallTable(dir);
    QVERIFY(!source.isEmpty());
    const QString elsewhere = dir.Path(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkdir(elsewhere));
    const QString victim = elsewhere + QStringLiteral("/victim.txt");
    const QString target = dir.Path(QStringLiteral("out.txt"));
    if (kind == QLatin1String("file") || kind == QLatin1String("link"))
        QVERIFY(TempDir::WriteAll(kind == QLatin1String("file") ? target : victim, "old"));
    if (kind != QLatin1String("file"))
        QVERIFY(QFile::link(kind == QLatin1String("folderlink") ? elsewhere : victim, target));
    const QStringList elsewhereBefore = Entries(elsewhere);
    const QByteArray victimBefore = TempDir::ReadAll(victim);
    const QByteArray targetBefore = TempDir::ReadAll(target);

    const ToolRun refused = ToolRun::Start({QStringLiteral("export"), source, target});
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("already exists (--force replaces it)")), qPrintable(refused.err));
    QCOMPARE(QFileInfo(target).isSymLink(), kind != QLatin1String("file"));
    QCOMPARE(TempDir::ReadAll(target), targetBefore);

    const ToolRun forced = ToolRun::Start({QStringLiteral("export"), source, target, QStringLiteral("--force")});
    QCOMPARE(forced.status, 0);
    QVERIFY(!QFileInfo(target).isSymLink());
    QCOMPARE(TempDir::ReadAll(target), QByteArray("A\r\n\r\n7\r\n"));
    QCOMPARE(TempDir::ReadAll(victim), victimBefore);
    QCOMPARE(Entries(elsewhere), elsewhereBefore);
    QCOMPARE(Entries(dir.Path(QStringLiteral("."))),
             QStringList({QStringLiteral("elsewhere"), QStringLiteral("out.txt"), QStringLiteral("t.pdb")}));
}

void TestCliFiles::WritersRefuseWhatTheyCannotReplace_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("told");
    const struct {
        const char* kind;
        const char* told;
    } kinds[] = {{"folder", "it is a folder, not a regular file"},
                 {"pipe", "it is a named pipe, not a regular file"},
                 {"device", "it is a device, not a regular file"},
                 {"socket", "it is a socket, not a regular file"}};
    for (const char* command : {"export", "print", "import", "create"}) {
        for (const auto& k : kinds) {
            for (const bool force : {false, true})
                QTest::addRow("%s onto a %s%s", command, k.kind, force ? ", --force" : "")
                    << QString::fromLatin1(command) << QString::fromLatin1(k.kind) << force
                    << QString::fromLatin1(k.told);
        }
    }
    QTest::newRow("export onto a read-only file") << "export"
                                                  << "readonly" << false << "it is read-only";
    QTest::newRow("export onto a read-only file, --force") << "export"
                                                           << "readonly" << true << "it is read-only";
}

// A folder, a named pipe, a device, a socket (or, for the export, a read-only file) at the
// target is refused by every writer, even with --force: the refusal says what stands there, and
// nothing is written or replaced.
void TestCliFiles::WritersRefuseWhatTheyCannotReplace() {
    QFETCH(QString, command);
    QFETCH(QString, kind);
    QFETCH(bool, force);
    QFETCH(QString, told);
    TempDir dir;
    const QString source = SmallTable(dir);
    QVERIFY(!source.isEmpty());
    const QString text = dir.Path(QStringLiteral("x.csv"));
    QVERIFY(TempDir::WriteAll(text, "A\r\n\r\n7\r\n"));
    const QString target = dir.Path(QStringLiteral("out.txt"));
    const QByteArray name = QFile::encodeName(target);
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(target));
    } else if (kind == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (kind == QLatin1String("readonly")) {
        QVERIFY(TempDir::WriteAll(target, "old") && QFile::setPermissions(target, QFile::ReadOwner));
    } else if (kind == QLatin1String("socket")) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(name.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
    } else if (::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
        QSKIP("no device node can be made here (not root)");
    }
    struct stat before {};
    QCOMPARE(::lstat(name.constData(), &before), 0);
    const QStringList entries = Entries(dir.Path(QStringLiteral(".")));

    QStringList args{command};
    if (command == QLatin1String("create"))
        args << target << QStringLiteral("A:Long");
    else
        args << (command == QLatin1String("import") ? text : source) << target;
    if (force)
        args << QStringLiteral("--force");
    const ToolRun run = ToolRun::Limited(args, QString(), 20000, 0);
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err.trimmed(), QStringLiteral("quillmark-pdb %1: cannot write %2: %3").arg(command, target, told));
    QCOMPARE(run.out, QString());
    struct stat after {};
    QCOMPARE(::lstat(name.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_rdev, before.st_rdev);
    QCOMPARE(Entries(dir.Path(QStringLiteral("."))), entries);
    if (kind == QLatin1String("readonly"))
        QCOMPARE(TempDir::ReadAll(target), QByteArray("old"));
}

void TestCliFiles::SourceThatIsNoFileIsNamed_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("told");
    for (const char* command : {"export", "print"}) {
        QTest::addRow("%s of a folder", command) << command << "folder"
                                                 << "it is a folder, not a regular file";
        QTest::addRow("%s of a named pipe", command) << command << "pipe"
                                                     << "it is a named pipe, not a regular file";
    }
}

// A database name that leads to something other than a file is told for what it is, not as a
// name that does not exist.
void TestCliFiles::SourceThatIsNoFileIsNamed() {
    QFETCH(QString, command);
    QFETCH(QString, kind);
    QFETCH(QString, told);
    TempDir dir;
    const QString source = dir.Path(QStringLiteral("photos"));
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(source));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
    const ToolRun run = ToolRun::Limited({command, source, dir.Path(QStringLiteral("out.csv"))}, QString(), 20000, 0);
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err.trimmed(), QStringLiteral("quillmark-pdb %1: cannot read %2: %3").arg(command, source, told));
}

void TestCliFiles::EveryLineIsEscaped_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("shown");
    QTest::newRow("create names its file") << "create"
                                           << "\\u001b]0;owned\\u0007";
    QTest::newRow("export names its target") << "export"
                                             << "\\u001b]0;owned\\u0007";
    QTest::newRow("info lists a field name") << "info"
                                             << "\\u202e";
}

// A terminal's escape sequence in a file's name, or a character that turns text around in a
// field's name, is shown escaped, never passed to the terminal as it stands.
void TestCliFiles::EveryLineIsEscaped() {
    QFETCH(QString, command);
    QFETCH(QString, shown);
    TempDir dir;
    const QString source = SmallTable(dir);
    QVERIFY(!source.isEmpty());
    const QString odd = dir.Path(QStringLiteral("x\x1b]0;owned\x07.pdb"));
    ToolRun run;
    if (command == QLatin1String("create")) {
        run = ToolRun::Start({command, odd, QStringLiteral("A:Long")});
    } else if (command == QLatin1String("export")) {
        run = ToolRun::Start({command, source, odd});
    } else {
        const QString csv = dir.Path(QStringLiteral("in.csv"));
        QVERIFY(TempDir::WriteAll(csv, "\"ab\xe2\x80\xae\"\r\n\r\n\"x\"\r\n"));
        const QString db = dir.Path(QStringLiteral("r.pdb"));
        QCOMPARE(ToolRun::Start({QStringLiteral("import"), csv, db}).status, 0);
        run = ToolRun::Start({command, db});
    }
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.contains(shown), qPrintable(run.out));
    for (const QChar c : run.out + run.err)
        QVERIFY2(c == QLatin1Char('\n') || (c >= QChar(0x20) && c != QChar(0x7f) && c != QChar(0x202e)),
                 qPrintable(QStringLiteral("raw U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0'))));
}

void TestCliFiles::ImportReadsOnlyARegularFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("told");
    QTest::newRow("named pipe") << "pipe"
                                << "it is a named pipe, not a regular file";
    QTest::newRow("device without end") << "zero"
                                        << "it is a device, not a regular file";
}

// A source that is not a regular file is refused at once: the import neither waits for a
// writer at a named pipe nor reads a device without end.
void TestCliFiles::ImportReadsOnlyARegularFile() {
    QFETCH(QString, kind);
    QFETCH(QString, told);
    TempDir dir;
    const QString source = dir.Path(QStringLiteral("in.csv"));
    const QByteArray name = QFile::encodeName(source);
    if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else if (::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 5)) != 0)
        QSKIP("no device node can be made here (not root)");
    const QString target = dir.Path(QStringLiteral("out.pdb"));
    // The time limit holds for every build.
    const ToolRun run =
        ToolRun::Limited({QStringLiteral("import"), source, target}, QString(), 20000, kImportMemoryLimit);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(told), qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(target));
}

void TestCliFiles::ImportStopsAtWhatNoTableHolds_data() {
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QStringList>("told");

    QByteArray rows("A\n");
    for (int i = 0; i < 65536; ++i)
        rows += "1\n";
    QTest::newRow("more than 65,535 records")
        << rows << QStringList{QStringLiteral("line 65537: more than 65535 rows")};
    QTest::newRow("a row longer than any record")
        << "A,B\n1,2\n3," + QByteArray(300000, 'x') + "\n"
        << QStringList{
               QStringLiteral("line 3: the row is longer than 262144 characters; a record holds at most 65535 bytes")};
    QTest::newRow("a field name over 255 bytes")
        << "A," + QByteArray(256, 'n') + "\n1,2\n"
        << QStringList{QStringLiteral("line 1: the field name \"nnnnnnnnnnnnnnnnnnnn...\" is longer than 255 bytes")};
    QTest::newRow("a field name of gigabytes of zeros")
        << QByteArray()
        << QStringList{QStringLiteral("line 1: the field name \"\\u0000\\u0000"),
                       QStringLiteral("...\" holds a control character")};
}

// Text no table can hold is refused at the first such row, whatever follows it: here gigabytes
// of a sparse file, which the import would run out of its memory reading.
void TestCliFiles::ImportStopsAtWhatNoTableHolds() {
    QFETCH(QByteArray, start);
    QFETCH(QStringList, told);
    TempDir dir;
    const QString source = dir.Path(QStringLiteral("in.csv"));
    QVERIFY(TempDir::WriteAll(source, start));
    QCOMPARE(::truncate(QFile::encodeName(source).constData(), off_t(start.size()) + (off_t(3) << 30)), 0);
    const QString target = dir.Path(QStringLiteral("out.pdb"));
    const ToolRun run =
        ToolRun::Limited({QStringLiteral("import"), source, target}, QString(), 60000, kImportMemoryLimit);
    QCOMPARE(run.status, 1);
    for (const QString& part : told)
        QVERIFY2(run.err.contains(part), qPrintable(run.err));
    // An echoed text is cut to a readable length.
    QVERIFY2(run.err.size() < 600, qPrintable(run.err));
    QCOMPARE(Entries(dir.Path(QStringLiteral("."))), QStringList{QStringLiteral("in.csv")});
}

void TestCliFiles::BadTextIsToldOnItsLine_data() {
    QTest::addColumn<QByteArray>("ending");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CR LF") << QByteArray("\r\n");
    QTest::newRow("CR alone") << QByteArray("\r");
}

// Bytes that are not UTF-8 are told on their own line, whichever line ends the file uses.
void TestCliFiles::BadTextIsToldOnItsLine() {
    QFETCH(QByteArray, ending);
    TempDir dir;
    const QString source = dir.Path(QStringLiteral("in.csv"));
    QVERIFY(TempDir::WriteAll(source, "A" + ending + "1" + ending + "\xff" + ending + "3" + ending));
    const ToolRun run = ToolRun::Start({QStringLiteral("import"), source, dir.Path(QStringLiteral("out.pdb"))});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(QStringLiteral("line 3: the text is not valid UTF-8")), qPrintable(run.err));
}

void TestCliFiles::FullDiskNamesTheReason_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("export") << "export";
    QTest::newRow("import") << "import";
}

// The command runs in a mount namespace of its own with a 64 KiB file system as its target's
// folder; it must name the system's reason and leave nothing there.
void TestCliFiles::FullDiskNamesTheReason() {
    QFETCH(QString, command);
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        QSKIP("unshare is not available");
    TempDir dir;
    QByteArray text("Text\r\n\r\n");
    PdbFixture table;
    table.AddField(QStringLiteral("Text"), PdbFixture::String);
    for (int i = 0; i < 3000; ++i) {
        const QString value = QString(40, QLatin1Char('x')) + QString::number(i);
        table.AddRecord({value});
        text += value.toLatin1() + "\r\n";
    }
    const QString source =
        dir.Path(command == QLatin1String("export") ? QStringLiteral("t.pdb") : QStringLiteral("t.csv"));
    QVERIFY(command == QLatin1String("export") ? table.Save(source) : TempDir::WriteAll(source, text));
    const QString full = dir.Path(QStringLiteral("full"));
    QVERIFY(QDir().mkdir(full));
    const QString target =
        full + (command == QLatin1String("export") ? QStringLiteral("/out.csv") : QStringLiteral("/out.pdb"));
    // Exit 99 when no file system can be mounted; after the command, list what it left.
    const QString script =
        QStringLiteral("mount -t tmpfs -o size=64k none \"$1\" 2>/dev/null || exit 99; folder=\"$1\"; shift; "
                       "\"$@\"; status=$?; ls -A \"$folder\"; exit $status");
    const ToolRun run =
        ToolRun::StartProgram(unshare,
                              {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                               QStringLiteral("sh"), full, QStringLiteral(QM_PDB_TOOL), command, source, target},
                              QString(), QProcessEnvironment::systemEnvironment());
    if (run.status == 99 || run.status == -1 || run.err.startsWith(QStringLiteral("unshare:")))
        QSKIP("no mount namespace with a small file system can be made here");
    QCOMPARE(run.status, 1);
    const QString reason = QString::fromLocal8Bit(std::strerror(ENOSPC));
    QVERIFY2(run.err.contains(target + QStringLiteral(": ") + reason) ||
                 run.err.contains(target + QStringLiteral(" could not be written: ") + reason),
             qPrintable(run.err));
    QCOMPARE(run.out, QString()); // no file left in the full folder
}

void TestCliFiles::CommaExportImportsBackInEveryLocale_data() {
    QTest::addColumn<QString>("locale");
    for (const char* name : {"en_US", "de_DE", "fr_FR"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Exported with commas and imported with the original types, in the same locale, a table comes
// back with the same names and values, decimal commas and quotes in names included.
void TestCliFiles::CommaExportImportsBackInEveryLocale() {
    QFETCH(QString, locale);
    TempDir dir;
    PdbFixture table;
    table.AddField(QStringLiteral("Name"), PdbFixture::String)
        .AddField(QStringLiteral("Rate"), PdbFixture::Single)
        .AddField(QStringLiteral("When"), PdbFixture::Date)
        .AddField(QStringLiteral("Qty"), PdbFixture::Int)
        .AddField(QStringLiteral("Say \"x\""), PdbFixture::Single)
        .AddField(QStringLiteral("Ok"), PdbFixture::Boolean);
    table.AddRecord({QStringLiteral("a, b"), 12.5f, 46000.25, 3, -0.25f, true});
    table.AddRecord({QStringLiteral("say \"hi\""), 1.5e20f, -1.75, -4, 1234567.0f, false});
    table.AddRecord({QStringLiteral("p\",1,\"q"), 0.001f, 2.0, 0, 3.0f, true});
    const QString original = dir.Path(QStringLiteral("t.pdb"));
    QVERIFY(table.Save(original));
    const QString csv = dir.Path(QStringLiteral("t.csv"));
    const QString back = dir.Path(QStringLiteral("back.pdb"));

    const ToolRun exported = ToolRun::StartInLocale(locale, {QStringLiteral("export"), original, csv});
    QVERIFY2(exported.status == 0, qPrintable(exported.err));
    const ToolRun imported = ToolRun::StartInLocale(
        locale, {QStringLiteral("import"), csv, back, QStringLiteral("--schema"),
                 QStringLiteral("Name:String,Rate:Single,When:Date,Qty:Int,Say \"x\":Single,Ok:Boolean")});
    QVERIFY2(imported.status == 0, qPrintable(imported.err + QString::fromUtf8(TempDir::ReadAll(csv))));
    QCOMPARE(RecordLines(back), RecordLines(original));
}

void TestCliFiles::RealNumbersComeBackBitForBit_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("file");
    QTest::newRow("en_US comma") << "en_US"
                                 << "t.csv";
    QTest::newRow("de_DE comma") << "de_DE"
                                 << "t.csv";
    QTest::newRow("de_DE tab") << "de_DE"
                               << "t.txt";
}

// Single and Double values, the ends of their ranges and a zero with its sign included, are
// exported and imported back to the same bits.
void TestCliFiles::RealNumbersComeBackBitForBit() {
    QFETCH(QString, locale);
    QFETCH(QString, file);
    TempDir dir;
    PdbFixture table;
    table.AddField(QStringLiteral("S"), PdbFixture::Single).AddField(QStringLiteral("D"), PdbFixture::Double);
    table.AddRecord({-0.0f, -0.0});
    table.AddRecord({std::numeric_limits<float>::max(), -std::numeric_limits<double>::max()});
    table.AddRecord({std::numeric_limits<float>::denorm_min(), std::numeric_limits<double>::denorm_min()});
    table.AddRecord({0.1f, 0.1 + 0.2});
    table.AddRecord({-1234567.0f, 123456789012345.0});
    table.AddRecord({1.5e-7f, 1.0 / 3.0});
    const QString original = dir.Path(QStringLiteral("t.pdb"));
    QVERIFY(table.Save(original));
    const QString text = dir.Path(file);
    const QString back = dir.Path(QStringLiteral("back.pdb"));

    const ToolRun exported = ToolRun::StartInLocale(locale, {QStringLiteral("export"), original, text});
    QVERIFY2(exported.status == 0, qPrintable(exported.err));
    const ToolRun imported =
        ToolRun::StartInLocale(locale, {QStringLiteral("import"), text, back, QStringLiteral("--schema"),
                                        QStringLiteral("S:Single,D:Double")});
    QVERIFY2(imported.status == 0, qPrintable(imported.err + QString::fromUtf8(TempDir::ReadAll(text))));
    const auto before = DecodeFile(original);
    const auto after = DecodeFile(back);
    QVERIFY(before && after);
    QCOMPARE(after->records.size(), before->records.size());
    for (size_t r = 0; r < before->records.size(); ++r)
        QCOMPARE(RecordValues(*after, r), RecordValues(*before, r));
}

void TestCliFiles::NameThatExistsIsTheFileRead_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");   // the DATABASE given
    QTest::addColumn<QString>("table");  // a database of 2 records
    QTest::addColumn<QString>("beside"); // "text:NAME" a text file, "table:NAME" a database of 3 records
    QTest::addColumn<int>("records");    // what the command reports reading; -1: it fails
    for (const char* command : {"export", "print", "info", "check"}) {
        const QString c = QLatin1String(command);
        QTest::newRow(qPrintable(c + QStringLiteral(": inv is text, inv.pdb a database"))) << c << "inv"
                                                                                           << "inv.pdb"
                                                                                           << "text:inv" << -1;
        QTest::newRow(qPrintable(c + QStringLiteral(": inv.pdb is text, inv.pdb.pdb a database")))
            << c << "inv.pdb"
            << "inv.pdb.pdb"
            << "text:inv.pdb" << -1;
        QTest::newRow(qPrintable(c + QStringLiteral(": inv.pdb beside inv"))) << c << "inv.pdb"
                                                                              << "inv.pdb"
                                                                              << "table:inv" << 2;
        QTest::newRow(qPrintable(c + QStringLiteral(": inv beside inv.pdb"))) << c << "inv"
                                                                              << "inv"
                                                                              << "table:inv.pdb" << 2;
        QTest::newRow(qPrintable(c + QStringLiteral(": inv, only inv.pdb there"))) << c << "inv"
                                                                                   << "inv.pdb" << QString() << 2;
    }
}

// The DATABASE named is the file read when it is there; the name with ".pdb" added only when it
// is not. A refusal writes nothing.
void TestCliFiles::NameThatExistsIsTheFileRead() {
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(QString, table);
    QFETCH(QString, beside);
    QFETCH(int, records);
    TempDir dir;
    PdbFixture two;
    two.AddField(QStringLiteral("A"), PdbFixture::Long);
    two.AddRecord({1});
    two.AddRecord({2});
    QVERIFY(two.Save(dir.Path(table)));
    if (beside.startsWith(u"text:")) {
        QVERIFY(TempDir::WriteAll(dir.Path(beside.mid(5)), "not a database\n"));
    } else if (beside.startsWith(u"table:")) {
        PdbFixture three;
        three.AddField(QStringLiteral("B"), PdbFixture::Int);
        for (int i = 1; i <= 3; ++i)
            three.AddRecord({i});
        QVERIFY(three.Save(dir.Path(beside.mid(6))));
    }
    QStringList args{command, dir.Path(name)};
    const QString target = dir.Path(command == u"print" ? QStringLiteral("out.pdf") : QStringLiteral("out.csv"));
    if (command == u"export" || command == u"print")
        args << target;
    const ToolRun run = ToolRun::Start(args);
    QCOMPARE(run.status, records < 0 ? 1 : 0);
    const QString n = QString::number(records);
    const QString said = command == u"export"  ? QStringLiteral("Exported %1 record").arg(n)
                         : command == u"print" ? QStringLiteral("Printed %1 record").arg(n)
                         : command == u"info"  ? QStringLiteral("Records:             %1").arg(n)
                                               : QStringLiteral("valid (%1 record").arg(n);
    if (records >= 0)
        QVERIFY2(run.out.contains(said), qPrintable(run.out + run.err));
    else // refused as no database, with nothing read from the database beside it
        QVERIFY2(!run.err.isEmpty() || run.out.contains(u"invalid"), qPrintable(run.out));
    QCOMPARE(QFileInfo::exists(target), records >= 0 && (command == u"export" || command == u"print"));
}

QTEST_GUILESS_MAIN(TestCliFiles)
#include "test_cli_files.moc"
