// The access layer's record reader, which reads a table from its file a record at a time: the
// same lines, identifiers and fields as the engine's handle gives, the same files refused, and a
// file changed under it reported rather than read past.
#include "fixtures/PdbFixture.h"
#include "fixtures/TempDir.h"
#include "pdb/TextForms.h"
#include "pdb/format/PdbFileLoader.h"
#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/RuntimeError.h"
#include "support/ScriptedMessageBox.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTest>

namespace {

// What a reader of a table gives: field names, alignments, and each record's identifier and line.
struct Reading {
    QString names;
    QList<qint32> alignments;
    qint32 count = 0;
    QStringList lines;
    QList<qint32> ids;
    bool operator==(const Reading&) const = default;
};

template <class Reader> Reading ReadWith(Reader& xReader, const QString& xDelimiter) {
    Reading r;
    r.names = xReader.FieldNamesLine(xDelimiter);
    for (qint32 i = 0; i < xReader.FieldCount(); ++i)
        r.alignments.append(xReader.FieldAlignment(i));
    r.count = xReader.RecordCount();
    qint16 first = 1;
    QString line;
    for (qint32 id; (id = xReader.ReadRecordLine(first, line, xDelimiter)) != -1;) {
        r.lines.append(line);
        r.ids.append(id);
    }
    return r;
}

// The engine's current handle, read through the same calls.
struct Engine {
    QString FieldNamesLine(const QString& xDelimiter) const { return modDB::FieldNamesLine(xDelimiter); }
    qint32 FieldCount() const { return modDB::FieldCount(); }
    qint32 FieldAlignment(qint32 xIndex) const { return modDB::FieldAlignment(xIndex); }
    qint32 RecordCount() const { return modDB::RecordCount(); }
    qint32 ReadRecordLine(qint16& xFirst, QString& xLine, const QString& xDelimiter) {
        return modDB::ReadRecordLine(xFirst, xLine, xDelimiter);
    }
};

// Every type, texts to trim and to quote, a byte order mark, marks and an emoji, a value of
// 60,000 characters, and a record marked deleted whose data does not decode.
PdbFixture EveryType() {
    PdbFixture f;
    f.AddField(QStringLiteral("Name"), PdbFixture::String)
        .AddField(QStringLiteral("When"), PdbFixture::Date)
        .AddField(QStringLiteral("B"), PdbFixture::Byte)
        .AddField(QStringLiteral("Ok"), PdbFixture::Boolean)
        .AddField(QStringLiteral("I"), PdbFixture::Int)
        .AddField(QStringLiteral("L"), PdbFixture::Long)
        .AddField(QStringLiteral("S"), PdbFixture::Single)
        .AddField(QStringLiteral("D"), PdbFixture::Double);
    f.AddRecord({QStringLiteral("  padded  "), textforms::MakeDate(2026, 12, 17, 14, 5, 9), 255, 1, -32768, 2147483647,
                 1.1f, 3.25});
    f.AddRecord({QStringLiteral("\uFEFFsaid \"no\", twice"), 0.0, 0, 0, 0, 0, 0.0f, -0.5});
    f.AddRecord({QStringLiteral("n\u0303o \U0001F44D\U0001F3FD"), -657434.0, 7, 0, 1, -1, 1e30f, 1e-300}, 0x80).raw =
        QByteArray("\xff\xff\xff", 3);
    f.AddRecord({QStringLiteral("x").repeated(60000), 2958465.5, 1, 1, 2, 3, 4.5f, 6.75}, 0, 4242);
    return f;
}

// 40 records of 60,000 characters each: more than the reader holds at once.
PdbFixture LongRecords() {
    PdbFixture f;
    f.AddField(QStringLiteral("N"), PdbFixture::Long).AddField(QStringLiteral("Text"), PdbFixture::String);
    for (int i = 0; i < 40; ++i)
        f.AddRecord({i, QStringLiteral("%1 ").arg(i).repeated(60000 / (QString::number(i).size() + 1))});
    return f;
}

// A built file with xGap bytes put between the schema block and the first record's data.
QByteArray WithGapBeforeRecords(const PdbFixture& xFixture, int xGap) {
    QByteArray bytes = xFixture.Build();
    const int records = int(xFixture.records.size());
    const quint32 first = PdbFixture::RecordOffset(bytes, 0);
    for (int r = 0; r < records; ++r)
        PdbFixture::WriteU32(bytes, PdbFixture::EntryOffset(r), PdbFixture::RecordOffset(bytes, r) + quint32(xGap));
    bytes.insert(qsizetype(first), QByteArray(xGap, '\0'));
    return bytes;
}

PdbFixture ThreeTexts() {
    PdbFixture f;
    f.AddField(QStringLiteral("Name"), PdbFixture::String);
    f.AddRecord({QStringLiteral("one")});
    f.AddRecord({QStringLiteral("two")});
    f.AddRecord({QStringLiteral("three")});
    return f;
}

// The lines read before the reader raised an error that tells why; -1 when it raised none, -2
// when its error gave no reason.
int LinesBeforeError(modDB::RecordReader& xReader) {
    qint16 first = 1;
    QString line;
    int read = 0;
    try {
        while (xReader.ReadRecordLine(first, line, QStringLiteral("\t")) != -1)
            ++read;
    } catch (const platform::RuntimeError& error) {
        return error.description.isEmpty() ? -2 : read;
    }
    return -1;
}

} // namespace

class TestRecordReader : public QObject {
    Q_OBJECT

    TempDir temp;
    platform::ScriptedMessageBox boxes;

    QString Save(const QByteArray& xBytes, const QString& xName = QStringLiteral("table.pdb")) {
        const QString path = temp.Path(xName);
        if (!TempDir::WriteAll(path, xBytes))
            qFatal("cannot write fixture");
        return path;
    }

    // The check of a file through the stream finds what the whole read finds: the same table
    // head, or the same rule broken at the same offset.
    static void SameAsWholeRead(const QString& xPath) {
        const pdb::PdbFileLoader::Result whole = pdb::PdbFileLoader::Load(xPath);
        const pdb::PdbFileLoader::Result checked = pdb::PdbFileLoader::Check(xPath);
        QCOMPARE(checked.error, whole.error);
        QCOMPARE(bool(checked.table), bool(whole.table));
        QCOMPARE(checked.size, whole.size);
        if (!whole.table) {
            QCOMPARE(checked.problem.offset, whole.problem.offset);
            QCOMPARE(checked.problem.rule, whole.problem.rule);
            return;
        }
        QCOMPARE(checked.table->records.size(), whole.table->records.size());
        QCOMPARE(checked.table->fields.size(), whole.table->fields.size());
        QCOMPARE(checked.table->header.name, whole.table->header.name);
    }

private slots:
    void init() {
        platform::App().messageBox = &boxes;
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    }
    void cleanup() {
        modDB::ReleaseDatabase();
        platform::App().messageBox = nullptr;
    }

    void linesAsTheEngineGives_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("delimiter");
        QTest::newRow("every type, tab") << EveryType().Build() << QStringLiteral("\t");
        QTest::newRow("every type, comma") << EveryType().Build() << QStringLiteral(",");
        PdbFixture empty;
        empty.AddField(QStringLiteral("Only"), PdbFixture::Int);
        QTest::newRow("no records") << empty.Build() << QStringLiteral("\t");
        QTest::newRow("records past the reader's buffer") << LongRecords().Build() << QStringLiteral("\t");
    }
    void linesAsTheEngineGives() {
        QFETCH(QByteArray, file);
        QFETCH(QString, delimiter);
        const QString path = Save(file);
        QCOMPARE(modDB::OpenDatabase(path), modDB::True);
        Engine engine;
        const Reading expected = ReadWith(engine, delimiter);
        modDB::ReleaseDatabase();
        modDB::RecordReader reader;
        QVERIFY(reader.Open(path));
        QCOMPARE(reader.FileName(), path);
        const Reading read = ReadWith(reader, delimiter);
        QCOMPARE(read.names, expected.names);
        QCOMPARE(read.alignments, expected.alignments);
        QCOMPARE(read.count, expected.count);
        QCOMPARE(read.ids, expected.ids);
        QCOMPARE(read.lines, expected.lines);
        // Asked for the first record again, it reads the table again from its start.
        QVERIFY(ReadWith(reader, delimiter) == expected);
        SameAsWholeRead(path);
    }

    // A file opens in the reader exactly when it opens in the engine; a broken record is found
    // before any line is given, wherever it lies in the file.
    void refusesWhatTheEngineRefuses_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("opens");
        // -1 when the file's head is broken (or nothing is); else the records read before the
        // broken one, when each record is checked as it is read.
        QTest::addColumn<int>("readBeforeBroken");
        PdbFixture badLast = ThreeTexts();
        badLast.records.back().raw = QByteArray("\x00\x02\xC3\x28", 4);
        QTest::newRow("last record's text not UTF-8") << badLast.Build() << false << 2;
        PdbFixture extra = ThreeTexts();
        extra.records[1].raw = PdbFixture::Encode(PdbFixture::String, QStringLiteral("two")) + "!";
        QTest::newRow("a byte after a record's last field") << extra.Build() << false << 1;
        QByteArray cut = LongRecords().Build();
        cut.chop(3);
        QTest::newRow("file cut short in its last record") << cut << false << int(LongRecords().records.size()) - 1;
        QTest::newRow("ten bytes after the schema block") << WithGapBeforeRecords(ThreeTexts(), 10) << false << -1;
        QTest::newRow("schema block longer than any valid one")
            << WithGapBeforeRecords(ThreeTexts(), 100000) << false << -1;
        PdbFixture resource = ThreeTexts();
        resource.attributes = 0x0001;
        QTest::newRow("resource database") << resource.Build() << false << -1;
        QTest::newRow("empty file") << QByteArray() << false << -1;
        PdbFixture deleted = ThreeTexts();
        deleted.records.back().attributes = 0x80;
        deleted.records.back().raw = QByteArray("\xff", 1);
        QTest::newRow("broken data of a deleted record") << deleted.Build() << true << -1;
    }
    void refusesWhatTheEngineRefuses() {
        QFETCH(QByteArray, file);
        QFETCH(bool, opens);
        QFETCH(int, readBeforeBroken);
        const QString path = Save(file);
        QCOMPARE(modDB::OpenDatabase(path) == modDB::True, opens);
        modDB::ReleaseDatabase();
        modDB::RecordReader reader;
        QCOMPARE(reader.Open(path), opens);
        QCOMPARE(reader.FieldCount(), opens ? 1 : 0);
        SameAsWholeRead(path);

        // Checked as it is read, a file with a broken record opens, gives the lines before it,
        // then raises at it and tells it is broken; a broken head is refused at the open.
        modDB::RecordReader once;
        QCOMPARE(once.Open(path, true), opens || readBeforeBroken >= 0);
        if (readBeforeBroken < 0)
            return;
        QCOMPARE(LinesBeforeError(once), readBeforeBroken);
        QVERIFY(once.Broken());
        QVERIFY(!reader.Broken());
    }

    void refusesWhatIsNoFile() {
        modDB::RecordReader reader;
        QVERIFY(!reader.Open(temp.Path(QStringLiteral("missing"))));
        QVERIFY(QDir(temp.Path(QString())).mkpath(QStringLiteral("folder.pdb")));
        QVERIFY(!reader.Open(temp.Path(QStringLiteral("folder"))));
        QVERIFY(reader.FileName().isEmpty());
        SameAsWholeRead(temp.Path(QStringLiteral("missing")));
        SameAsWholeRead(temp.Path(QStringLiteral("folder.pdb")));
    }

    // A file cut or overwritten after it was checked raises an error where the reader meets it,
    // and nothing is read past the record's end.
    void fileChangedWhileRead_data() {
        QTest::addColumn<bool>("cut");
        QTest::newRow("cut short") << true;
        QTest::newRow("a text's length overwritten") << false;
    }
    void fileChangedWhileRead() {
        QFETCH(bool, cut);
        const QByteArray bytes = LongRecords().Build();
        const QString path = Save(bytes);
        modDB::RecordReader reader;
        QVERIFY(reader.Open(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const quint32 late = PdbFixture::RecordOffset(bytes, 30);
        if (cut) {
            QVERIFY(file.resize(late + 10));
        } else {
            QVERIFY(file.seek(late + 4)); // after the Long, the text's length
            QVERIFY(file.write("\xff\xff", 2) == 2);
        }
        file.close();
        const int read = LinesBeforeError(reader);
        QVERIFY(read >= 1 && read <= 30);
    }
};

QTEST_MAIN(TestRecordReader)
#include "test_recordReader.moc"
