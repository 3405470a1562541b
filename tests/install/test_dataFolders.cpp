// Where the program finds the files it reads beside itself: its own folder first, then the
// data folder of the tree it is installed in (laid out here as the install rules lay it out).
#include "platform/os/DataFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Builds a small installed tree under a temporary prefix, puts Search.avi beside the program, in
// the data folder, in both or in neither, and checks which folder the lookup picks. Each row gives
// the two placements and whether the data folder should win.
class TestDataFolders : public QObject {
    Q_OBJECT
private slots:
    void folderHolding_data();
    void folderHolding();
};

namespace {

enum class Where { Nowhere, File, Folder };

// Nowhere creates nothing and still returns true, so the caller can verify both placements alike.
bool Put(const QString& xFolder, Where xWhere) {
    const QString path = QDir(xFolder).filePath(QStringLiteral("Search.avi"));
    if (xWhere == Where::Folder)
        return QDir().mkpath(path);
    if (xWhere == Where::File) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("RIFF") == 4;
    }
    return true;
}

} // namespace

void TestDataFolders::folderHolding_data() {
    QTest::addColumn<Where>("besideProgram");
    QTest::addColumn<Where>("inDataFolder");
    QTest::addColumn<bool>("expectDataFolder");

    QTest::newRow("in both: the program's own folder wins") << Where::File << Where::File << false;
    QTest::newRow("installed: only in the data folder") << Where::Nowhere << Where::File << true;
    QTest::newRow("nowhere: the program's own folder") << Where::Nowhere << Where::Nowhere << false;
    // A folder called Search.avi does not count as the file, so the search must go on to the data
    // folder.
    QTest::newRow("a folder of that name beside the program") << Where::Folder << Where::File << true;
}

void TestDataFolders::folderHolding() {
    QFETCH(Where, besideProgram);
    QFETCH(Where, inDataFolder);
    QFETCH(bool, expectDataFolder);

    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    // The paths are cleaned because they are compared as strings with what the lookup returns.
    const QString bin = QDir::cleanPath(prefix.filePath(QStringLiteral(QM_TEST_BINDIR)));
    const QString data = QDir::cleanPath(prefix.filePath(QStringLiteral(QM_TEST_DATADIR "/quillmark")));
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(QDir().mkpath(data));
    QVERIFY(Put(bin, besideProgram));
    QVERIFY(Put(data, inDataFolder));

    // Only the first two folders are compared, so further ones may follow them.
    QCOMPARE(platform::os::DataFolders(bin).mid(0, 2), (QStringList{bin, data}));
    QCOMPARE(platform::os::FolderHolding(QStringLiteral("Search.avi"), bin), expectDataFolder ? data : bin);
}

QTEST_GUILESS_MAIN(TestDataFolders)
#include "test_dataFolders.moc"
