// Tests of the safe file replacement: a new name, a regular file replaced with its permissions
// kept, a link replaced and not followed, an existing name refused, and failures that leave
// neither a temporary file nor a changed target behind.
#include "safefile/FileReplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using safefile::FileReplacement;

namespace {

// What stands at the target's name before the replacement.
enum class Before { Nothing, File, LinkToFile, DanglingLink, Folder, NoFolder };
// How the new file is written and ended.
enum class Ending { Replace, Refuse, ReplaceWrittenByPath, Abandon };

const QByteArray kOld("old contents\n");
const QByteArray kOther("the link's destination\n");
const QByteArray kNew("new contents\r\n");

mode_t ModeOf(const QString& xPath) {
    struct stat st {};
    if (::lstat(QFile::encodeName(xPath).constData(), &st) != 0)
        return 0;
    return st.st_mode;
}

QByteArray Read(const QString& xPath) {
    QFile file(xPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool Write(const QString& xPath, const QByteArray& xBytes, QFileDevice::Permissions xMode) {
    QFile file(xPath);
    return file.open(QIODevice::WriteOnly) && file.write(xBytes) == xBytes.size() && file.setPermissions(xMode);
}

// The folder holds what it held before, and the target's name when the new file was placed.
bool LeftBehindIs(const QString& xFolder, QStringList xBefore, bool xPlaced) {
    if (xPlaced && !xBefore.contains(QStringLiteral("out.txt")))
        xBefore.append(QStringLiteral("out.txt"));
    xBefore.sort();
    const QStringList now =
        QDir(xFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    if (now != xBefore)
        qWarning() << "folder holds" << now << "expected" << xBefore;
    return now == xBefore;
}

} // namespace

Q_DECLARE_METATYPE(Before)
Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(FileReplacement::Failure)

class TestFileReplacement : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void replacement_data();
    void replacement();

private:
    void Prepare(const QString& xFolder, const QString& xTarget, Before xBefore);
    mode_t oldMask_ = 0;
};

void TestFileReplacement::initTestCase() {
    oldMask_ = ::umask(022);
}

void TestFileReplacement::cleanupTestCase() {
    ::umask(oldMask_);
}

void TestFileReplacement::Prepare(const QString& xFolder, const QString& xTarget, Before xBefore) {
    const QString other = xFolder + QStringLiteral("/other.txt");
    QVERIFY(Write(other, kOther, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    switch (xBefore) {
    case Before::Nothing:
    case Before::NoFolder:
        break;
    case Before::File:
        QVERIFY(Write(xTarget, kOld, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        break;
    case Before::LinkToFile:
        QVERIFY(QFile::link(other, xTarget));
        break;
    case Before::DanglingLink:
        QVERIFY(QFile::link(xFolder + QStringLiteral("/nowhere.txt"), xTarget));
        break;
    case Before::Folder:
        QVERIFY(QDir(xFolder).mkpath(QStringLiteral("out.txt/inside")));
        break;
    }
}

void TestFileReplacement::replacement_data() {
    QTest::addColumn<Before>("before");
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<FileReplacement::Failure>("failure");
    QTest::addColumn<QByteArray>("contents"); // at the target afterwards; empty: a folder or none
    QTest::addColumn<int>("mode");            // of the target afterwards, when it is a file

    using F = FileReplacement::Failure;
    QTest::newRow("new target") << Before::Nothing << Ending::Replace << F::None << kNew << 0644;
    QTest::newRow("new target, existing refused") << Before::Nothing << Ending::Refuse << F::None << kNew << 0644;
    QTest::newRow("written by another writer at its path")
        << Before::Nothing << Ending::ReplaceWrittenByPath << F::None << kNew << 0644;
    QTest::newRow("existing file keeps its mode") << Before::File << Ending::Replace << F::None << kNew << 0640;
    QTest::newRow("link replaced, not followed") << Before::LinkToFile << Ending::Replace << F::None << kNew << 0644;
    QTest::newRow("dangling link replaced") << Before::DanglingLink << Ending::Replace << F::None << kNew << 0644;
    QTest::newRow("existing file refused") << Before::File << Ending::Refuse << F::Exists << kOld << 0640;
    QTest::newRow("existing link refused") << Before::LinkToFile << Ending::Refuse << F::Exists << kOther << 0600;
    QTest::newRow("dangling link refused") << Before::DanglingLink << Ending::Refuse << F::Exists << QByteArray() << 0;
    QTest::newRow("folder at the name") << Before::Folder << Ending::Replace << F::Place << QByteArray() << 0;
    QTest::newRow("missing folder") << Before::NoFolder << Ending::Replace << F::Create << QByteArray() << 0;
    QTest::newRow("abandoned before put in place") << Before::File << Ending::Abandon << F::None << kOld << 0640;
}

void TestFileReplacement::replacement() {
    QFETCH(Before, before);
    QFETCH(Ending, ending);
    QFETCH(FileReplacement::Failure, failure);
    QFETCH(QByteArray, contents);
    QFETCH(int, mode);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = before == Before::NoFolder ? dir.filePath(QStringLiteral("missing")) : dir.path();
    const QString target = folder + QStringLiteral("/out.txt");
    Prepare(dir.path(), target, before);
    const QStringList namesBefore =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

    bool placed = false;
    {
        FileReplacement file(target);
        const bool created = file.Create(QStringLiteral(".out.txt.XXXXXX.part"));
        QCOMPARE(created, failure != FileReplacement::Failure::Create);
        if (created) {
            const QFileInfo temp(file.TempPath());
            QCOMPARE(temp.absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
            QVERIFY2(
                QRegularExpression(QStringLiteral("^\\.out\\.txt\\.[^.]{6}\\.part$")).match(temp.fileName()).hasMatch(),
                qPrintable(temp.fileName()));
            if (ending == Ending::ReplaceWrittenByPath) {
                QFile other(file.TempPath());
                QVERIFY(other.open(QIODevice::WriteOnly));
                QCOMPARE(other.write(kNew), kNew.size());
            } else {
                QCOMPARE(file.File().write(kNew), kNew.size());
            }
            if (ending != Ending::Abandon) {
                const auto existing =
                    ending == Ending::Refuse ? FileReplacement::Existing::Refuse : FileReplacement::Existing::Replace;
                placed = file.PutInPlace(existing);
                // The temporary file is gone as soon as the call returns, not only later.
                QVERIFY(LeftBehindIs(dir.path(), namesBefore, placed));
            }
        }
        QCOMPARE(file.Failed(), failure);
        QCOMPARE(file.Why().isEmpty(), failure == FileReplacement::Failure::None);
    }
    QCOMPARE(placed, failure == FileReplacement::Failure::None && ending != Ending::Abandon);

    // Nothing is left beside the target but what stood there, and the new name when placed.
    QVERIFY(LeftBehindIs(dir.path(), namesBefore, placed));

    if (!contents.isEmpty()) {
        QCOMPARE(Read(target), contents);
        const mode_t st = ModeOf(target);
        if (placed)
            QVERIFY2(S_ISREG(st), "a link at the target's name gives way to the new file");
        if (S_ISREG(st))
            QCOMPARE(int(st & 07777), mode);
    }
    if (before == Before::LinkToFile || before == Before::DanglingLink)
        QCOMPARE(S_ISLNK(ModeOf(target)), !placed);
    // A link's destination is never written through.
    QCOMPARE(Read(dir.filePath(QStringLiteral("other.txt"))), kOther);
    if (before == Before::Folder)
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("out.txt/inside"))).isDir());
}

QTEST_GUILESS_MAIN(TestFileReplacement)
#include "test_FileReplacement.moc"
