// The delimited-text reader of quillmark-pdb: RFC 4180 quoting for commas, the export's own
// forms, plain tab-delimited lines, line numbers and the unterminated quote.
#include "DelimitedReader.h"

#include <QBuffer>
#include <QTest>

using pdbtool::DelimitedReader;

// Feeds small delimited texts to DelimitedReader and compares the rows, starting lines and error
// that come back. The expected results sit in data slots, which Qt Test pairs with the test of the
// same name and runs row by row. Each text in Rows is read twice over, from a string and from a
// QBuffer in blocks of several sizes, and must give the same rows both ways. The helper ReadAll
// drains a reader into a Read, so the tests compare plain lists. The last two tests cover input
// that exists only as bytes: broken UTF-8 and rows past the length limit.
class TestDelimitedReader : public QObject {
    Q_OBJECT

private slots:
    void Rows_data();
    void Rows();
    void UnterminatedQuote();
    void StreamedText_data();
    void StreamedText();
    void LongRowIsCut();
};

namespace {

// Every row of the reader as texts, and the line each starts on; the error at the end.
struct Read {
    // Rows read before a failure stay here, so a test can check both the error and what came ahead
    // of it.
    QList<QStringList> rows;
    QList<qsizetype> lines;
    QString error;
};

// Next hands out views, so each value is copied into its own QString before the next call; the
// result then does not depend on how long the views stay valid.
Read ReadAll(DelimitedReader& xReader) {
    Read read;
    QList<QStringView> values;
    while (xReader.Next(values)) {
        QStringList row;
        for (QStringView v : values)
            row << v.toString();
        read.rows << row;
        read.lines << xReader.LineNumber();
    }
    // Next returns false both at the end of the text and on a failure; only the error tells the
    // two apart, and it is empty after a full read.
    read.error = xReader.Error();
    return read;
}

QStringList Texts(std::initializer_list<const char*> xTexts) {
    QStringList list;
    for (const char* t : xTexts)
        list << QString::fromUtf8(t);
    return list;
}

// Block sizes that put a block's end at every place in a short text, and one that holds it all.
const qsizetype kBlocks[] = {1, 2, 3, 5, 1 << 20};

} // namespace

void TestDelimitedReader::Rows_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QList<qsizetype>>("lines");

    const QString comma = QStringLiteral(",");
    const QString tab = QStringLiteral("\t");
    // Builds a row from UTF-16 literals. Each literal ends at its first NUL, so a value with a NUL
    // inside cannot be written this way.
    auto L = [](std::initializer_list<const char16_t*> xValues) {
        QStringList list;
        for (const char16_t* v : xValues)
            list << QString::fromUtf16(v);
        return list;
    };

    QTest::newRow("CR LF lines") << QStringLiteral("a,b\r\n1,2\r\n") << comma
                                 << QList<QStringList>{L({u"a", u"b"}), L({u"1", u"2"})} << QList<qsizetype>{1, 2};
    // The end of the text closes the last row just as a line break would; a break at the very end,
    // as in the case above, adds no empty row.
    QTest::newRow("LF lines, last without a break")
        << QStringLiteral("a,b\n1,2") << comma << QList<QStringList>{L({u"a", u"b"}), L({u"1", u"2"})}
        << QList<qsizetype>{1, 2};
    QTest::newRow("delimiter inside quotes")
        << QStringLiteral("\"x, y\",2") << comma << QList<QStringList>{L({u"x, y", u"2"})} << QList<qsizetype>{1};
    QTest::newRow("doubled quotes") << QStringLiteral("\"say \"\"hi\"\"\",1") << comma
                                    << QList<QStringList>{L({u"say \"hi\"", u"1"})} << QList<qsizetype>{1};
    // After the opening quote come a, a doubled quote and the closing quote. Pairing from the left
    // gives a\" as the value; taking the first quote as the closing one would lose it.
    QTest::newRow("doubled quote before the closing one at line end")
        << QStringLiteral("1,\"a\"\"\"\r\n") << comma << QList<QStringList>{L({u"1", u"a\""})} << QList<qsizetype>{1};
    // Four quotes in a row: the outer two enclose the value and the inner two stand for one quote
    // character.
    QTest::newRow("a value that is one quote")
        << QStringLiteral("\"\"\"\",1") << comma << QList<QStringList>{L({u"\"", u"1"})} << QList<qsizetype>{1};
    QTest::newRow("empty quoted values") << QStringLiteral("\"\",\"\"") << comma << QList<QStringList>{L({u"", u""})}
                                         << QList<qsizetype>{1};
    QTest::newRow("spaces kept inside quotes")
        << QStringLiteral("\"  a  \",b ") << comma << QList<QStringList>{L({u"  a  ", u"b "})} << QList<qsizetype>{1};
    // Two delimiters make three values, so a trailing delimiter counts as one more empty value.
    QTest::newRow("empty fields") << QStringLiteral(",,\r\n") << comma << QList<QStringList>{L({u"", u"", u""})}
                                  << QList<qsizetype>{1};
    QTest::newRow("empty line is a row of one empty value")
        << QStringLiteral("a\r\n\r\nb\r\n") << comma << QList<QStringList>{L({u"a"}), L({u""}), L({u"b"})}
        << QList<qsizetype>{1, 2, 3};
    QTest::newRow("quote inside an unquoted value")
        << QStringLiteral("a\"b,c") << comma << QList<QStringList>{L({u"a\"b", u"c"})} << QList<qsizetype>{1};
    // The quote after a is followed by neither a delimiter, a line end nor another quote, so it
    // stays as text; the one before the comma closes the value.
    QTest::newRow("undoubled quote inside a quoted value")
        << QStringLiteral("\"a\"b\",c") << comma << QList<QStringList>{L({u"a\"b", u"c"})} << QList<qsizetype>{1};
    QTest::newRow("line break inside quotes counts as a line")
        << QStringLiteral("\"a\nb\",1\r\nx,2") << comma << QList<QStringList>{L({u"a\nb", u"1"}), L({u"x", u"2"})}
        << QList<qsizetype>{1, 3};
    QTest::newRow("tab: quotes are plain characters")
        << QStringLiteral("\"a\"\t\"\"\r\nb, c\td") << tab
        << QList<QStringList>{L({u"\"a\"", u"\"\""}), L({u"b, c", u"d"})} << QList<qsizetype>{1, 2};
    // An empty text has no rows at all, unlike an empty line, which is a row with one empty value.
    QTest::newRow("no text, no rows") << QString() << comma << QList<QStringList>{} << QList<qsizetype>{};
}

void TestDelimitedReader::Rows() {
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QList<qsizetype>, lines);

    // The last argument turns quoting on, here for commas only; the tab case expects its quotes
    // back unchanged.
    DelimitedReader reader(text, delimiter.at(0), delimiter == QStringLiteral(","));
    const Read whole = ReadAll(reader);
    QCOMPARE(whole.error, QString());
    QCOMPARE(whole.rows, rows);
    QCOMPARE(whole.lines, lines);

    // Read from a file in blocks, wherever a block ends, the rows are the same.
    QByteArray bytes = text.toUtf8();
    for (const qsizetype block : kBlocks) {
        // QBuffer reads from bytes itself rather than a copy, so bytes must outlive it. A new
        // buffer for each block size starts again at position 0.
        QBuffer file(&bytes);
        QVERIFY(file.open(QIODevice::ReadOnly));
        DelimitedReader streamed(file, QStringLiteral("in.csv"), delimiter.at(0), delimiter == QStringLiteral(","),
                                 block);
        const Read got = ReadAll(streamed);
        QVERIFY2(got.error.isEmpty(), qPrintable(got.error));
        QCOMPARE(got.rows, rows);
        QCOMPARE(got.lines, lines);
    }
}

void TestDelimitedReader::UnterminatedQuote() {
    const QString text = QStringLiteral("a,b\r\n1,\"open\r\n2,3\r\n");
    DelimitedReader reader(text, QLatin1Char(','), true);
    QList<QStringView> values;
    QVERIFY(reader.Next(values));
    QVERIFY(!reader.Next(values));
    QCOMPARE(reader.Error(), QStringLiteral("line 2: a quoted value has no closing quote"));
}

void TestDelimitedReader::StreamedText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("error");

    // With blocks of one byte each of these characters is split at every point. The four-byte one
    // also becomes two UTF-16 units, which must stay together in one value.
    QTest::newRow("characters of two, three and four bytes")
        << QByteArray("\xC3\xA9,\xE2\x82\xAC\r\n\xF0\x9F\x98\x80,x")
        << QList<QStringList>{{QStringLiteral(u"\u00e9"), QStringLiteral(u"\u20ac")},
                              {QString::fromUtf8("\xF0\x9F\x98\x80"), QStringLiteral("x")}}
        << QString();
    // The literal is in two pieces because a and b are hex digits: written as one, the \\xBF
    // escape would run on into the text.
    QTest::newRow("byte-order mark skipped") << QByteArray("\xEF\xBB\xBF"
                                                           "a,b")
                                             << QList<QStringList>{Texts({"a", "b"})} << QString();
    QTest::newRow("byte-order mark alone") << QByteArray("\xEF\xBB\xBF") << QList<QStringList>{} << QString();
    QTest::newRow("U+FEFF after the start is text")
        << QByteArray("a\n\xEF\xBB\xBF"
                      "b")
        << QList<QStringList>{Texts({"a"}), {QStringLiteral(u"\ufeffb")}} << QString();
    QTest::newRow("bad byte told on its line, rows before it read")
        << QByteArray("a\r\nb\r\nc\xFF\r\n") << QList<QStringList>{Texts({"a"}), Texts({"b"})}
        << QStringLiteral("line 3: the text is not valid UTF-8");
    // A lone CR ends a line too. When a block ends on it, the reader must see the following byte
    // before it can tell CR from CR LF, and still count one line.
    QTest::newRow("bad byte after a lone CR") << QByteArray("a\r\xFF") << QList<QStringList>{Texts({"a"})}
                                              << QStringLiteral("line 2: the text is not valid UTF-8");
    QTest::newRow("bad byte inside quotes over lines") << QByteArray("\"a\nb\n\xC3\"") << QList<QStringList>{}
                                                       << QStringLiteral("line 3: the text is not valid UTF-8");
    // Two bytes of a three-byte character are no error at a block's end, where the rest may
    // follow, but they are one at the end of the file.
    QTest::newRow("character cut short by the end") << QByteArray("a\n\xE2\x82") << QList<QStringList>{Texts({"a"})}
                                                    << QStringLiteral("line 2: the text is not valid UTF-8");
    QTest::newRow("overlong form") << QByteArray("\xC0\xAF") << QList<QStringList>{}
                                   << QStringLiteral("line 1: the text is not valid UTF-8");
}

// Text read from a file a block at a time: characters split by a block's end, the byte-order
// mark and bytes that are not UTF-8, for every place a block can end.
void TestDelimitedReader::StreamedText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, error);
    for (const qsizetype block : kBlocks) {
        QBuffer file(&bytes);
        QVERIFY(file.open(QIODevice::ReadOnly));
        DelimitedReader reader(file, QStringLiteral("in.csv"), QLatin1Char(','), true, block);
        const Read got = ReadAll(reader);
        QCOMPARE(got.rows, rows);
        QCOMPARE(got.error, error);
    }
}

// A row longer than any record's text stops the reading at its start; a quote left open there
// is told as such.
void TestDelimitedReader::LongRowIsCut() {
    // The messages below spell this limit out as 262144, so changing the constant means changing
    // them as well.
    const qsizetype longest = DelimitedReader::kLongestRow;
    struct Case {
        QByteArray bytes;
        QString error;
        qsizetype rows;
    };
    // The first two long rows stand one character below and one above the limit. The third never
    // ends, so the cut cannot wait for a line break. In the last the quote is still open at the
    // cut, and the message about the quote takes the place of the one about length.
    const QList<Case> cases{
        {"a\n" + QByteArray(longest - 1, 'x') + "\nb\n", QString(), 3},
        {"a\n" + QByteArray(longest + 1, 'x') + "\nb\n",
         QStringLiteral("line 2: the row is longer than 262144 characters; a record holds at most 65535 bytes"), 1},
        {"a\n" + QByteArray(longest * 5, 'x'),
         QStringLiteral("line 2: the row is longer than 262144 characters; a record holds at most 65535 bytes"), 1},
        {"a\n\"open\n" + QByteArray(longest * 2, 'x'), QStringLiteral("line 2: a quoted value has no closing quote"),
         1},
    };
    for (const Case& c : cases) {
        // With 4096-byte blocks the bound below is 262144 + 8192 = 270336 bytes, while the third
        // case holds 1310722, so a reader that went on to the end of the file would fail.
        for (const qsizetype block : {qsizetype(4096), DelimitedReader::kBlockSize}) {
            // QBuffer takes a pointer to a non-const array, and the cases are const, so each run
            // reads from its own copy.
            QByteArray bytes = c.bytes;
            QBuffer file(&bytes);
            QVERIFY(file.open(QIODevice::ReadOnly));
            DelimitedReader reader(file, QStringLiteral("in.csv"), QLatin1Char(','), true, block);
            const Read got = ReadAll(reader);
            QCOMPARE(got.error, c.error);
            QCOMPARE(got.rows.size(), c.rows);
            // An open quote at the limit counts as a cut too, so in these cases an error and a cut
            // go together.
            QCOMPARE(reader.WasCut(), !c.error.isEmpty());
            // No more of the file is read than the longest row and a block or two.
            QVERIFY(file.pos() <= longest + 2 * block);
        }
    }
}

QTEST_GUILESS_MAIN(TestDelimitedReader)
#include "test_delimited_reader.moc"
