// The delimited-text reader of quillmark-pdb: RFC 4180 quoting for commas, the export's own
// forms, plain tab-delimited lines, line numbers and the unterminated quote.
#include "DelimitedReader.h"

#include <QTest>

using pdbtool::DelimitedReader;

class TestDelimitedReader : public QObject {
    Q_OBJECT

private slots:
    void Rows_data();
    void Rows();
    void UnterminatedQuote();
};

void TestDelimitedReader::Rows_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QList<qsizetype>>("lines");

    const QString comma = QStringLiteral(",");
    const QString tab = QStringLiteral("\t");
    auto L = [](std::initializer_list<const char16_t*> xValues) {
        QStringList list;
        for (const char16_t* v : xValues)
            list << QString::fromUtf16(v);
        return list;
    };

    QTest::newRow("CR LF lines") << QStringLiteral("a,b\r\n1,2\r\n") << comma
                                 << QList<QStringList>{L({u"a", u"b"}), L({u"1", u"2"})} << QList<qsizetype>{1, 2};
    QTest::newRow("LF lines, last without a break")
        << QStringLiteral("a,b\n1,2") << comma << QList<QStringList>{L({u"a", u"b"}), L({u"1", u"2"})}
        << QList<qsizetype>{1, 2};
    QTest::newRow("delimiter inside quotes")
        << QStringLiteral("\"x, y\",2") << comma << QList<QStringList>{L({u"x, y", u"2"})} << QList<qsizetype>{1};
    QTest::newRow("doubled quotes") << QStringLiteral("\"say \"\"hi\"\"\",1") << comma
                                    << QList<QStringList>{L({u"say \"hi\"", u"1"})} << QList<qsizetype>{1};
    QTest::newRow("doubled quote before the closing one at line end")
        << QStringLiteral("1,\"a\"\"\"\r\n") << comma << QList<QStringList>{L({u"1", u"a\""})} << QList<qsizetype>{1};
    QTest::newRow("a value that is one quote")
        << QStringLiteral("\"\"\"\",1") << comma << QList<QStringList>{L({u"\"", u"1"})} << QList<qsizetype>{1};
    QTest::newRow("empty quoted values") << QStringLiteral("\"\",\"\"") << comma << QList<QStringList>{L({u"", u""})}
                                         << QList<qsizetype>{1};
    QTest::newRow("spaces kept inside quotes")
        << QStringLiteral("\"  a  \",b ") << comma << QList<QStringList>{L({u"  a  ", u"b "})} << QList<qsizetype>{1};
    QTest::newRow("empty fields") << QStringLiteral(",,\r\n") << comma << QList<QStringList>{L({u"", u"", u""})}
                                  << QList<qsizetype>{1};
    QTest::newRow("empty line is a row of one empty value")
        << QStringLiteral("a\r\n\r\nb\r\n") << comma << QList<QStringList>{L({u"a"}), L({u""}), L({u"b"})}
        << QList<qsizetype>{1, 2, 3};
    QTest::newRow("quote inside an unquoted value")
        << QStringLiteral("a\"b,c") << comma << QList<QStringList>{L({u"a\"b", u"c"})} << QList<qsizetype>{1};
    QTest::newRow("undoubled quote inside a quoted value")
        << QStringLiteral("\"a\"b\",c") << comma << QList<QStringList>{L({u"a\"b", u"c"})} << QList<qsizetype>{1};
    QTest::newRow("line break inside quotes counts as a line")
        << QStringLiteral("\"a\nb\",1\r\nx,2") << comma << QList<QStringList>{L({u"a\nb", u"1"}), L({u"x", u"2"})}
        << QList<qsizetype>{1, 3};
    QTest::newRow("tab: quotes are plain characters")
        << QStringLiteral("\"a\"\t\"\"\r\nb, c\td") << tab
        << QList<QStringList>{L({u"\"a\"", u"\"\""}), L({u"b, c", u"d"})} << QList<qsizetype>{1, 2};
    QTest::newRow("no text, no rows") << QString() << comma << QList<QStringList>{} << QList<qsizetype>{};
}

void TestDelimitedReader::Rows() {
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QList<qsizetype>, lines);

    DelimitedReader reader(text, delimiter.at(0), delimiter == QStringLiteral(","));
    QList<QStringList> got;
    QList<qsizetype> gotLines;
    QList<QStringView> values;
    while (reader.Next(values)) {
        QStringList row;
        for (QStringView v : values)
            row << v.toString();
        got << row;
        gotLines << reader.LineNumber();
    }
    QCOMPARE(reader.Error(), QString());
    QCOMPARE(got, rows);
    QCOMPARE(gotLines, lines);
}

void TestDelimitedReader::UnterminatedQuote() {
    const QString text = QStringLiteral("a,b\r\n1,\"open\r\n2,3\r\n");
    DelimitedReader reader(text, QLatin1Char(','), true);
    QList<QStringView> values;
    QVERIFY(reader.Next(values));
    QVERIFY(!reader.Next(values));
    QCOMPARE(reader.Error(), QStringLiteral("line 2: a quoted value has no closing quote"));
}

QTEST_GUILESS_MAIN(TestDelimitedReader)
#include "test_delimited_reader.moc"
