// Text forms and parse rules of typed values under different locales.
#include "pdb/TextForms.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <cstring>

using namespace textforms;

class TestTextForms : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void integerRounding_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("min");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        const qint64 i16min = -32768, i16max = 32767, l32min = -2147483648LL, l32max = 2147483647LL;
        QTest::newRow("half down to even") << "en_US" << "12.5" << i16min << i16max << true << qint64(12);
        QTest::newRow("half up to even") << "en_US" << "13.5" << i16min << i16max << true << qint64(14);
        QTest::newRow("negative half to even") << "en_US" << "-2.5" << i16min << i16max << true << qint64(-2);
        QTest::newRow("not a half") << "en_US" << "2.51" << i16min << i16max << true << qint64(3);
        QTest::newRow("spaces around") << "en_US" << "  42 " << i16min << i16max << true << qint64(42);
        QTest::newRow("int above range") << "en_US" << "40000" << i16min << i16max << false << qint64(0);
        QTest::newRow("int at top") << "en_US" << "32767" << i16min << i16max << true << qint64(32767);
        QTest::newRow("int rounds past top") << "en_US" << "32767.5" << i16min << i16max << false << qint64(0);
        QTest::newRow("int at bottom") << "en_US" << "-32768" << i16min << i16max << true << qint64(-32768);
        QTest::newRow("byte 256") << "en_US" << "256" << qint64(0) << qint64(255) << false << qint64(0);
        QTest::newRow("byte 255.4") << "en_US" << "255.4" << qint64(0) << qint64(255) << true << qint64(255);
        QTest::newRow("byte -0.5 rounds to 0") << "en_US" << "-0.5" << qint64(0) << qint64(255) << true << qint64(0);
        QTest::newRow("byte -1") << "en_US" << "-1" << qint64(0) << qint64(255) << false << qint64(0);
        QTest::newRow("long top") << "en_US" << "2147483647" << l32min << l32max << true << l32max;
        QTest::newRow("long past top") << "en_US" << "2147483648" << l32min << l32max << false << qint64(0);
        QTest::newRow("long bottom") << "en_US" << "-2147483648" << l32min << l32max << true << l32min;
        QTest::newRow("grouping in en_US") << "en_US" << "1,234" << l32min << l32max << true << qint64(1234);
        QTest::newRow("decimal comma in de_DE") << "de_DE" << "2,5" << i16min << i16max << true << qint64(2);
        QTest::newRow("empty text") << "en_US" << "" << i16min << i16max << false << qint64(0);
        QTest::newRow("not a number") << "en_US" << "abc" << i16min << i16max << false << qint64(0);
    }
    void integerRounding() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(qint64, min);
        QFETCH(qint64, max);
        QFETCH(bool, ok);
        QFETCH(qint64, value);
        QLocale::setDefault(QLocale(locale));
        qint64 got = 0;
        QCOMPARE(ParseInteger(text, min, max, got), ok);
        if (ok)
            QCOMPARE(got, value);
    }

    void booleanParse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("value");
        QTest::newRow("True") << "True" << true;
        QTest::newRow("mixed case with spaces") << "  tRuE " << true;
        QTest::newRow("1") << "1" << false;
        QTest::newRow("yes") << "yes" << false;
        QTest::newRow("-1") << "-1" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("tab is not trimmed") << "\ttrue" << false;
    }
    void booleanParse() {
        QFETCH(QString, text);
        QFETCH(bool, value);
        QCOMPARE(ParseBoolean(text), value);
    }

    void singleForms_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << "en_US" << 42.0f << "42";
        QTest::newRow("fraction") << "en_US" << 1.5f << "1.5";
        QTest::newRow("negative") << "en_US" << -0.25f << "-0.25";
        QTest::newRow("decimal comma") << "de_DE" << 1.5f << "1,5";
        QTest::newRow("needs eight digits") << "en_US" << 1.0000001f << "1.0000001";
        QTest::newRow("large uses exponent") << "en_US" << 12345678.0f << "1.2345678E+07";
        QTest::newRow("seven digits stay fixed") << "en_US" << 1234567.0f << "1234567";
        QTest::newRow("small fixed") << "en_US" << 0.00001f << "0.00001";
        QTest::newRow("smaller uses exponent") << "en_US" << 0.000001f << "1E-06";
        QTest::newRow("huge") << "de_DE" << 3.4e38f << "3,4E+38";
        QTest::newRow("zero") << "en_US" << 0.0f << "0";
    }
    void singleForms() {
        QFETCH(QString, locale);
        QFETCH(float, value);
        QFETCH(QString, text);
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(FormatSingle(value), text);
        float back = -1.0f;
        QVERIFY(ParseSingle(text, back));
        QCOMPARE(std::memcmp(&back, &value, sizeof value) == 0 || (back == 0.0f && value == 0.0f), true);
    }

    // Every float in a spread of magnitudes reads back exactly from its text, in both locales.
    void singleRoundTrip() {
        for (const char* name : {"en_US", "de_DE"}) {
            QLocale::setDefault(QLocale(QString::fromLatin1(name)));
            quint32 bits = 0x00800000; // smallest normal
            for (int i = 0; i < 5000; ++i, bits += 0x0001A3F1) {
                float v;
                std::memcpy(&v, &bits, sizeof v);
                if (!std::isfinite(v))
                    break;
                for (float x : {v, -v}) {
                    const QString text = FormatSingle(x);
                    float back = 0;
                    QVERIFY2(ParseSingle(text, back), qPrintable(text));
                    QCOMPARE(back, x);
                }
            }
        }
    }

    void dateForms_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        const double d = MakeDate(2026, 12, 17, 14, 5, 9);
        QTest::newRow("en_US date and time") << "en_US" << d << QStringLiteral("12/17/2026 2:05:09\u202FPM");
        QTest::newRow("de_DE date and time") << "de_DE" << d << "17.12.2026 14:05:09";
        QTest::newRow("midnight leaves out the time") << "de_DE" << MakeDate(2026, 1, 2, 0, 0, 0) << "02.01.2026";
        QTest::newRow("day 0 leaves out the date") << "de_DE" << MakeDate(1899, 12, 30, 6, 0, 0) << "06:00:00";
        QTest::newRow("zero is midnight of day 0") << "de_DE" << 0.0 << "00:00:00";
        QTest::newRow("before 1899 keeps its time") << "de_DE" << MakeDate(1899, 12, 29, 6, 0, 0) << "29.12.1899 06:00:00";
        QTest::newRow("first day") << "de_DE" << kMinDate << "01.01.0100";
        QTest::newRow("last second") << "de_DE" << MakeDate(9999, 12, 31, 23, 59, 59) << "31.12.9999 23:59:59";
    }
    void dateForms() {
        QFETCH(QString, locale);
        QFETCH(double, value);
        QFETCH(QString, text);
        QLocale::setDefault(QLocale(locale));
        QString shown = FormatDate(value);
        // CLDR versions differ on the space before AM/PM; compare with a plain space.
        shown.replace(QChar(0x202F), QLatin1Char(' '));
        QString expected = text;
        expected.replace(QChar(0x202F), QLatin1Char(' '));
        QCOMPARE(shown, expected);
        double back = 1e9;
        QVERIFY2(ParseDate(FormatDate(value), back), qPrintable(FormatDate(value)));
        QCOMPARE(back, value);
    }

    void dateParse_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("iso with space") << "de_DE" << "2026-12-17 14:05:00" << true << MakeDate(2026, 12, 17, 14, 5, 0);
        QTest::newRow("iso with T") << "en_US" << "2026-12-17T14:05:00" << true << MakeDate(2026, 12, 17, 14, 5, 0);
        QTest::newRow("iso date") << "en_US" << "2026-12-17" << true << MakeDate(2026, 12, 17, 0, 0, 0);
        QTest::newRow("locale date") << "de_DE" << "17.12.2026" << true << MakeDate(2026, 12, 17, 0, 0, 0);
        QTest::newRow("no date") << "de_DE" << "morgen" << false << 0.0;
        QTest::newRow("empty") << "en_US" << "" << false << 0.0;
        QTest::newRow("invalid day") << "en_US" << "2026-02-30" << false << 0.0;
        QTest::newRow("year 10000") << "en_US" << "10000-01-01" << false << 0.0;
    }
    void dateParse() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        QLocale::setDefault(QLocale(locale));
        double got = -1;
        QCOMPARE(ParseDate(text, got), ok);
        if (ok)
            QCOMPARE(got, value);
    }

    // Times read back to the same second across a long run of values and both locales.
    void dateRoundTrip() {
        for (const char* name : {"en_US", "de_DE"}) {
            QLocale::setDefault(QLocale(QString::fromLatin1(name)));
            for (int i = 0; i < 2000; ++i) {
                const double v = MakeDate(100 + i * 4, 1 + i % 12, 1 + i % 28, i % 24, (i * 7) % 60, (i * 13) % 60);
                double back = 0;
                QVERIFY2(ParseDate(FormatDate(v), back), qPrintable(FormatDate(v)));
                QCOMPARE(back, v);
            }
        }
    }

    void trimSpacesOnly() {
        QCOMPARE(TrimSpaces(QStringLiteral("  a b  ")), QStringLiteral("a b"));
        QCOMPARE(TrimSpaces(QStringLiteral("\ta\t")), QStringLiteral("\ta\t"));
        QCOMPARE(TrimSpaces(QStringLiteral("   ")), QString());
    }
};

QTEST_GUILESS_MAIN(TestTextForms)
#include "test_textforms.moc"
