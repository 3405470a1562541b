// The entry routine's two ways to start: the splash for a blank command line, else the main
// window with an explorer on the named file; and the one-time registration at every start.
#include "explorer/frmMantenimiento.h"
#include "fixtures/PdbFixture.h"
#include "platform/AppContext.h"
#include "platform/ClockTimer.h"
#include "platform/CommandRunner.h"
#include "platform/MessageBox.h"
#include "platform/SettingsStore.h"
#include "platform/os/ProcessInfo.h"
#include "platform/widgets/GridControl.h"
#include "shell/frmInicio.h"
#include "shell/frmSplash.h"
#include "shell/modMain.h"
#include "support/MemorySettingsStore.h"
#include "support/OpenWindows.h"
#include "support/RecordingCommandRunner.h"
#include "support/ScriptedMessageBox.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using support::OpenWindows;

} // namespace

class TestModMain : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void blankCommandLineShowsTheSplash_data();
    void blankCommandLineShowsTheSplash();
    void fileNameOpensTheMainWindowWithAnExplorer_data();
    void fileNameOpensTheMainWindowWithAnExplorer();
    void registersOnlyOnTheFirstStart();

private:
    QTemporaryDir data_{QDir::tempPath() + QStringLiteral("/quillmark data XXXXXX")};
    QString databasePath_;
    QTemporaryDir programFolder_;
    platform::ScriptedMessageBox messages_;
    platform::RecordingCommandRunner runner_;
    platform::MemorySettingsStore settings_; // keeps the recent files away from the user's own
};

void TestModMain::initTestCase() {
    QVERIFY(data_.isValid());
    databasePath_ = data_.filePath(QStringLiteral("client list.pdb"));
    PdbFixture fixture;
    fixture.AddField(QStringLiteral("Name"), PdbFixture::String).AddField(QStringLiteral("Age"), PdbFixture::Int);
    fixture.AddRecord({QStringLiteral("Ana"), 41});
    fixture.AddRecord({QStringLiteral("Luis"), 37});
    QVERIFY(fixture.Save(databasePath_));
}

void TestModMain::init() {
    QVERIFY(programFolder_.isValid());
    QFile::remove(programFolder_.filePath(QStringLiteral("Reg.log")));
    messages_.calls.clear();
    runner_.commands.clear();
    platform::App().messageBox = &messages_;
    platform::App().commands = &runner_;
    platform::App().settings = &settings_;
}

void TestModMain::cleanup() {
    // A splash goes in its About role, so that closing it opens nothing; main windows close
    // their child windows first.
    for (frmSplash* splash : OpenWindows<frmSplash>()) {
        splash->Parametros(true);
        splash->close();
    }
    for (frmInicio* mainWindow : OpenWindows<frmInicio>())
        mainWindow->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::App() = platform::AppContext();
}

void TestModMain::blankCommandLineShowsTheSplash_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::newRow("no argument") << QString();
    QTest::newRow("spaces only") << QStringLiteral("    ");
    QTest::newRow("two quotes") << QStringLiteral("\"\"");
    QTest::newRow("quotes around spaces") << QStringLiteral("  \"   \" ");
    // The text that the command line of quillmark "" and quillmark "   " gives here.
    QTest::newRow("an empty argument") << platform::os::QuotedArguments({QString()});
    QTest::newRow("an argument of spaces") << platform::os::QuotedArguments({QStringLiteral("   ")});
}

void TestModMain::blankCommandLineShowsTheSplash() {
    QFETCH(QString, commandLine);
    modMain::Main(commandLine, programFolder_.path());

    const QList<frmSplash*> splashes = OpenWindows<frmSplash>();
    QCOMPARE(splashes.size(), 1);
    QVERIFY(!splashes.first()->isModal());
    QVERIFY(splashes.first()->tmrReloj->isActive());
    QCOMPARE(OpenWindows<frmInicio>().size(), 0); // the splash opens it later
    QCOMPARE(runner_.commands.size(), 1);
    QVERIFY(QFile::exists(programFolder_.filePath(QStringLiteral("Reg.log"))));
}

void TestModMain::fileNameOpensTheMainWindowWithAnExplorer_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("shownName");  // in the explorer's file-name box
    QTest::addColumn<QString>("currentPDB"); // the file the explorer has open
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("message");

    const QString path = databasePath_;
    const QString opened = path.left(path.size() - 4);
    QTest::newRow("quoted name with spaces") << u'"' + path + u'"' << path << opened << 2 << QString();
    QTest::newRow("quoted name, trailing spaces")
        << u'"' + path + QStringLiteral("\"   ") << path << opened << 2 << QString();
    QTest::newRow("unquoted name loses first and last characters")
        << path << path.mid(1, path.size() - 2) << QString() << 0 << QStringLiteral("The selected file does not exist");
    QTest::newRow("one character: an empty explorer")
        << QStringLiteral("x") << QString() << QString() << 0 << QString();
}

void TestModMain::fileNameOpensTheMainWindowWithAnExplorer() {
    QFETCH(QString, commandLine);
    QFETCH(QString, shownName);
    QFETCH(QString, currentPDB);
    QFETCH(int, records);
    QFETCH(QString, message);

    modMain::Main(commandLine, programFolder_.path());

    QCOMPARE(OpenWindows<frmSplash>().size(), 0);
    const QList<frmInicio*> mainWindows = OpenWindows<frmInicio>();
    QCOMPARE(mainWindows.size(), 1);
    const QList<QMdiSubWindow*> children = mainWindows.first()->mdiArea->subWindowList();
    QCOMPARE(children.size(), 1);
    auto* explorer = qobject_cast<frmMantenimiento*>(children.first()->widget());
    QVERIFY(explorer);
    QCOMPARE(explorer->txtArchivoPDB->text(), shownName);
    QCOMPARE(explorer->CurrentPDB(), currentPDB);
    QCOMPARE(std::max(explorer->grdPDB->Rows() - 1, 0), records); // row 0 holds the field names
    QStringList texts;
    for (const platform::MessageBoxCall& call : messages_.calls)
        texts.append(call.text);
    QCOMPARE(texts, message.isEmpty() ? QStringList() : QStringList{message});
}

void TestModMain::registersOnlyOnTheFirstStart() {
    const QString quoted = u'"' + databasePath_ + u'"';
    modMain::Main(quoted, programFolder_.path());
    QCOMPARE(runner_.commands, QStringList{modMain::RegistrationCommand(modMain::SystemDirectory())});
    QVERIFY(QFile::exists(programFolder_.filePath(QStringLiteral("Reg.log"))));

    modMain::Main(QString(), programFolder_.path());
    modMain::Main(quoted, programFolder_.path());
    QCOMPARE(runner_.commands.size(), 1);
}

QTEST_MAIN(TestModMain)
#include "test_modMain.moc"
