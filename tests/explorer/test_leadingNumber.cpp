// The find dialog's number reader: decimal, exponent, "&H" and "&O" forms, signs and bad text.
#include "explorer/LeadingNumber.h"

#include <QTest>

// Each row gives a text and the number expected from it. Bad text is no error for the reader: it
// yields the number read so far, or 0.
class TestLeadingNumber : public QObject {
    Q_OBJECT

private slots:
    void reads_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("integer") << QStringLiteral("42") << 42.0;
        QTest::newRow("leading blanks") << QStringLiteral(" \t\r\n42") << 42.0;
        // Blanks are skipped inside a number as well as before it, so the three digits join to
        // 123.
        QTest::newRow("blanks between digits") << QStringLiteral("1 2 3") << 123.0;
        QTest::newRow("decimal point") << QStringLiteral("3.25") << 3.25;
        QTest::newRow("point first") << QStringLiteral(".5") << 0.5;
        QTest::newRow("second point ends it") << QStringLiteral("1.2.3") << 1.2;
        QTest::newRow("comma ends it") << QStringLiteral("1,5") << 1.0;
        QTest::newRow("minus") << QStringLiteral("-7.5") << -7.5;
        QTest::newRow("plus") << QStringLiteral("+7") << 7.0;
        QTest::newRow("blank after sign") << QStringLiteral("- 7") << -7.0;
        // One sign is accepted. The second is plain text, so no digit is read.
        QTest::newRow("two signs") << QStringLiteral("--7") << 0.0;
        QTest::newRow("text after the number") << QStringLiteral("12abc") << 12.0;
        QTest::newRow("text first") << QStringLiteral("abc12") << 0.0;
        QTest::newRow("empty") << QString() << 0.0;
        QTest::newRow("sign only") << QStringLiteral("-") << 0.0;
        QTest::newRow("point only") << QStringLiteral(".") << 0.0;
        QTest::newRow("exponent") << QStringLiteral("1.5E3") << 1500.0;
        QTest::newRow("exponent lower case") << QStringLiteral("1.5e3") << 1500.0;
        // D works as an exponent letter like E: 2 times 10 to the power 2 is 200.
        QTest::newRow("exponent letter D") << QStringLiteral("2d2") << 200.0;
        QTest::newRow("negative exponent") << QStringLiteral("25E-1") << 2.5;
        QTest::newRow("plus exponent") << QStringLiteral("4E+2") << 400.0;
        QTest::newRow("blanks around exponent") << QStringLiteral("1 E 2") << 100.0;
        // An exponent without digits is dropped and the number before it is kept.
        QTest::newRow("exponent without digits") << QStringLiteral("3E") << 3.0;
        QTest::newRow("exponent sign without digits") << QStringLiteral("3E+") << 3.0;
        QTest::newRow("exponent then text") << QStringLiteral("3Ex") << 3.0;
        QTest::newRow("negative with exponent") << QStringLiteral("-2E2") << -200.0;
        // 15 * 16 + 15 = 255.
        QTest::newRow("hexadecimal") << QStringLiteral("&HFF") << 255.0;
        QTest::newRow("hexadecimal lower case") << QStringLiteral("&hff") << 255.0;
        // Blanks are skipped here too, so the digits are 10 in base 16.
        QTest::newRow("hexadecimal with blanks") << QStringLiteral("  &H 1 0") << 16.0;
        QTest::newRow("hexadecimal stops at non-digit") << QStringLiteral("&H1G") << 1.0;
        QTest::newRow("hexadecimal without digits") << QStringLiteral("&H") << 0.0;
        // 1 * 8 + 7 = 15.
        QTest::newRow("octal") << QStringLiteral("&O17") << 15.0;
        QTest::newRow("octal stops at 8") << QStringLiteral("&O78") << 7.0;
        // The 9 ends the number before it has a digit.
        QTest::newRow("octal without octal digits") << QStringLiteral("&O9") << 0.0;
        QTest::newRow("ampersand with another letter") << QStringLiteral("&X12") << 0.0;
        QTest::newRow("ampersand alone") << QStringLiteral("&") << 0.0;
        // A sign does not combine with the "&" forms, so the result is 0 and not -16.
        QTest::newRow("minus before ampersand") << QStringLiteral("-&H10") << 0.0;
    }
    void reads() {
        QFETCH(QString, text);
        QFETCH(double, expected);
        // QCOMPARE allows doubles a tiny relative difference. Against an expected 0.0 that leaves
        // no room, so those rows need exactly 0.
        QCOMPARE(explorer::LeadingNumber(text), expected);
    }
};

// The reader is a free function without widgets, so no GUI application is created.
QTEST_GUILESS_MAIN(TestLeadingNumber)
#include "test_leadingNumber.moc"
