// The start-up module's helpers, the command-line text and the one-time registration with its marker.
#include "platform/AppContext.h"
#include "platform/CommandRunner.h"
#include "platform/os/ProcessInfo.h"
#include "shell/modMain.h"
#include "support/RecordingCommandRunner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestModMainHelpers : public QObject {
    Q_OBJECT

private slots:
    void stripNull_data();
    void stripNull();
    void addPathSeparator_data();
    void addPathSeparator();
    void shortenPath_data();
    void shortenPath();
    void shortenPathUsesThePlatformSeparator();
    void systemDirectory();
    void userNameIsTheLoginName();
    void quotedArguments_data();
    void quotedArguments();
    void textAfterProgramName_data();
    void textAfterProgramName();
    void fileNameFromArgument_data();
    void fileNameFromArgument();
    void registrationCommand_data();
    void registrationCommand();
    void firstStartRegistersAndWritesTheMarkerSecondDoesNot();
    void markerThatCannotBeWrittenIsSkipped();

private:
    platform::RecordingCommandRunner runner_;
};

void TestModMainHelpers::stripNull_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("NUL in the middle") << QStringLiteral("C:\\WINNT") + QChar(u'\0') + QStringLiteral("junk")
                                       << QStringLiteral("C:\\WINNT");
    QTest::newRow("NUL first") << QString(QChar(u'\0')) + QStringLiteral("abc") << QString();
    const QChar nul(u'\0');
    QTest::newRow("two NULs cut at the first")
        << QStringLiteral("a") + nul + QStringLiteral("b") + nul << QStringLiteral("a");
    QTest::newRow("no NUL") << QStringLiteral("abc   ") << QStringLiteral("abc   ");
    QTest::newRow("empty") << QString() << QString();
}

void TestModMainHelpers::stripNull() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(modMain::StripNull(text), expected);
}

void TestModMainHelpers::addPathSeparator_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no separator") << QStringLiteral("C:\\WINNT\\System32") << QStringLiteral("C:\\WINNT\\System32\\");
    QTest::newRow("ends in backslash") << QStringLiteral("C:\\WINNT\\") << QStringLiteral("C:\\WINNT\\");
    QTest::newRow("ends in slash") << QStringLiteral("/usr/lib/") << QStringLiteral("/usr/lib/");
    QTest::newRow("backslash then spaces") << QStringLiteral("C:\\WINNT\\   ") << QStringLiteral("C:\\WINNT\\");
    QTest::newRow("slash then spaces") << QStringLiteral("/usr/lib/  ") << QStringLiteral("/usr/lib/");
    QTest::newRow("name then spaces") << QStringLiteral("C:\\WINNT  ") << QStringLiteral("C:\\WINNT\\");
    QTest::newRow("leading spaces kept") << QStringLiteral("  C:\\x") << QStringLiteral("  C:\\x\\");
    QTest::newRow("empty") << QString() << QStringLiteral("\\");
    QTest::newRow("spaces only") << QStringLiteral("    ") << QStringLiteral("\\");
}

void TestModMainHelpers::addPathSeparator() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    modMain::AddPathSeparator(path);
    QCOMPARE(path, expected);
}

void TestModMainHelpers::shortenPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");
    const QChar back = QLatin1Char('\\');
    const QChar slash = QLatin1Char('/');

    QTest::newRow("20 characters unchanged")
        << QStringLiteral("C:\\Data\\Hand\\abc.pdb") << back << QStringLiteral("C:\\Data\\Hand\\abc.pdb");
    QTest::newRow("21 characters") << QStringLiteral("C:\\Data\\Hand\\abcd.pdb") << back
                                   << QStringLiteral("..\\..\\Hand\\abcd.pdb");
    QTest::newRow("two separators") << QStringLiteral("Data\\Handheld\\clients.pdb") << back
                                    << QStringLiteral("..\\..\\Handheld\\clients.pdb");
    QTest::newRow("four separators keeps the last two components")
        << QStringLiteral("C:\\Data\\Handheld\\Customers\\clients.pdb") << back
        << QStringLiteral("..\\..\\Customers\\clients.pdb");
    QTest::newRow("one separator") << QStringLiteral("C:\\abcdefghijklmnopqr.pdb") << back
                                   << QStringLiteral("..\\..\\abcdefghijklmnopqr.pdb");
    QTest::newRow("separator second") << QStringLiteral("a\\bcdefghijklmnopqrstu") << back
                                      << QStringLiteral("..\\..\\bcdefghijklmnopqrstu");
    QTest::newRow("no separator") << QStringLiteral("abcdefghijklmnopqrstu.pdb") << back << QString();
    QTest::newRow("only separator first") << QStringLiteral("\\abcdefghijklmnopqrstu") << back << QString();
    QTest::newRow("short once trimmed, spaces kept")
        << QStringLiteral("   C:\\x\\short.pdb      ") << back << QStringLiteral("   C:\\x\\short.pdb      ");
    QTest::newRow("other platform's separator ignored")
        << QStringLiteral("C:\\Data\\Hand\\abcd.pdb") << slash << QString();
    QTest::newRow("slash form") << QStringLiteral("/home/ana/pdb/clients.pdb") << slash
                                << QStringLiteral("../../pdb/clients.pdb");

    // The separators' positions fit in one byte: the last one may stand at 255, not beyond.
    const QString head = QStringLiteral("C:\\");
    QTest::newRow("last separator at 255")
        << head + QString(251, QLatin1Char('a')) + QStringLiteral("\\b.pdb") << back
        << QStringLiteral("..\\..\\") + QString(251, QLatin1Char('a')) + QStringLiteral("\\b.pdb");
    QTest::newRow("last separator at 256")
        << head + QString(252, QLatin1Char('a')) + QStringLiteral("\\b.pdb") << back << QString();
}

void TestModMainHelpers::shortenPath() {
    QFETCH(QString, path);
    QFETCH(QChar, separator);
    QFETCH(QString, expected);
    QCOMPARE(modMain::ShortenPath(path, separator), expected);
}

void TestModMainHelpers::shortenPathUsesThePlatformSeparator() {
#ifdef Q_OS_WIN
    QCOMPARE(modMain::ShortenPath(QStringLiteral("C:\\Data\\Handheld\\Customers\\clients.pdb")),
             QStringLiteral("..\\..\\Customers\\clients.pdb"));
#else
    QCOMPARE(modMain::ShortenPath(QStringLiteral("/home/ana/Handheld/Customers/clients.pdb")),
             QStringLiteral("../../Customers/clients.pdb"));
#endif
}

void TestModMainHelpers::systemDirectory() {
    const QString folder = modMain::SystemDirectory();
#ifdef Q_OS_WIN
    QVERIFY(folder.endsWith(QLatin1Char('\\')));
    QVERIFY(QDir(folder).exists());
#else
    QCOMPARE(folder, QString()); // there is no system folder here
#endif
}

void TestModMainHelpers::userNameIsTheLoginName() {
#ifdef Q_OS_WIN
    QVERIFY(!modMain::UserName().isEmpty());
#else
    QProcess id;
    id.start(QStringLiteral("id"), {QStringLiteral("-un")});
    QVERIFY(id.waitForFinished());
    QCOMPARE(modMain::UserName(), QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed());
#endif
}

void TestModMainHelpers::quotedArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList() << QString();
    QTest::newRow("name with spaces") << QStringList{QStringLiteral("/tmp/my data/a b.pdb")}
                                      << QStringLiteral("\"/tmp/my data/a b.pdb\"");
    QTest::newRow("two arguments joined")
        << QStringList{QStringLiteral("/tmp/my"), QStringLiteral("file.pdb")} << QStringLiteral("\"/tmp/my file.pdb\"");
    QTest::newRow("empty argument") << QStringList{QString()} << QStringLiteral("\"\"");
}

void TestModMainHelpers::quotedArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QCOMPARE(platform::os::QuotedArguments(arguments), expected);
}

void TestModMainHelpers::textAfterProgramName_data() {
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("expected");
    QTest::newRow("quoted program, quoted file")
        << QStringLiteral("\"C:\\Program Files\\Quillmark\\quillmark.exe\" \"C:\\My Data\\a.pdb\"")
        << QStringLiteral("\"C:\\My Data\\a.pdb\"");
    QTest::newRow("bare program, bare file")
        << QStringLiteral("quillmark.exe  C:\\a.pdb") << QStringLiteral("C:\\a.pdb");
    QTest::newRow("program only") << QStringLiteral("\"C:\\Q\\quillmark.exe\"") << QString();
    QTest::newRow("program and blanks") << QStringLiteral("quillmark.exe \t  ") << QString();
    QTest::newRow("text kept whole") << QStringLiteral("q.exe a.pdb b.pdb ") << QStringLiteral("a.pdb b.pdb ");
}

void TestModMainHelpers::textAfterProgramName() {
    QFETCH(QString, raw);
    QFETCH(QString, expected);
    QCOMPARE(platform::os::TextAfterProgramName(raw), expected);
}

void TestModMainHelpers::fileNameFromArgument_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expected");
    QTest::newRow("quoted name with spaces")
        << QStringLiteral("\"/tmp/my data/a b.pdb\"") << QStringLiteral("/tmp/my data/a b.pdb");
    QTest::newRow("quoted name, trailing spaces") << QStringLiteral("\"C:\\a.pdb\"   ") << QStringLiteral("C:\\a.pdb");
    QTest::newRow("unquoted name loses first and last") << QStringLiteral("C:\\a.pdb") << QStringLiteral(":\\a.pd");
    QTest::newRow("two quotes") << QStringLiteral("\"\"") << QString();
    QTest::newRow("one character") << QStringLiteral("x") << QString();
    QTest::newRow("one character and spaces") << QStringLiteral("x   ") << QString();
    // The platform's text for one unquoted argument gives back that argument.
    QTest::newRow("platform text round trip")
        << platform::os::QuotedArguments({QStringLiteral("/home/ana/x y.pdb")}) << QStringLiteral("/home/ana/x y.pdb");
}

void TestModMainHelpers::fileNameFromArgument() {
    QFETCH(QString, argument);
    QFETCH(QString, expected);
    QCOMPARE(modMain::FileNameFromArgument(argument), expected);
}

void TestModMainHelpers::registrationCommand_data() {
    QTest::addColumn<QString>("systemDirectory");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Windows 2000 folder") << QStringLiteral("C:\\WINNT\\System32\\")
                                         << QStringLiteral(
                                                "C:\\WINNT\\System32\\Regsvr32 C:\\WINNT\\System32\\PdbCore.dll /s");
    QTest::newRow("no system folder") << QString() << QStringLiteral("Regsvr32 PdbCore.dll /s");
}

void TestModMainHelpers::registrationCommand() {
    QFETCH(QString, systemDirectory);
    QFETCH(QString, expected);
    QCOMPARE(modMain::RegistrationCommand(systemDirectory), expected);
}

void TestModMainHelpers::firstStartRegistersAndWritesTheMarkerSecondDoesNot() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    runner_.commands.clear();
    platform::App().commands = &runner_;
    const QString marker = folder.filePath(QStringLiteral("Reg.log"));

    modMain::RegisterPdbLibrary(folder.path());
    QCOMPARE(runner_.commands, QStringList{modMain::RegistrationCommand(modMain::SystemDirectory())});
#ifndef Q_OS_WIN
    QCOMPARE(runner_.commands.first(), QStringLiteral("Regsvr32 PdbCore.dll /s"));
#endif
    QFile file(marker);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("\r\n"));
    file.close();

    modMain::RegisterPdbLibrary(folder.path());
    QCOMPARE(runner_.commands.size(), 1);

    // Removing the marker makes the next start register again.
    QVERIFY(QFile::remove(marker));
    modMain::RegisterPdbLibrary(folder.path());
    QCOMPARE(runner_.commands.size(), 2);
    QVERIFY(QFile::exists(marker));
    platform::App().commands = nullptr;
}

void TestModMainHelpers::markerThatCannotBeWrittenIsSkipped() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    runner_.commands.clear();
    platform::App().commands = &runner_;
    const QString missing = folder.filePath(QStringLiteral("no such folder"));

    modMain::RegisterPdbLibrary(missing); // neither throws nor shows anything
    QCOMPARE(runner_.commands.size(), 1);
    QVERIFY(!QFile::exists(QDir(missing).filePath(QStringLiteral("Reg.log"))));
    modMain::RegisterPdbLibrary(missing); // no marker, so it tries again
    QCOMPARE(runner_.commands.size(), 2);
    platform::App().commands = nullptr;
}

QTEST_GUILESS_MAIN(TestModMainHelpers)
#include "test_modMainHelpers.moc"
