// Text forms and parse rules of typed values under different locales.
#include "pdb/TextForms.h"

#include "fixtures/FloorText.h"

#include <QLocale>
#include <QTest>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

using namespace textforms;

// Checks how typed values turn into text and how text is read back, for whole numbers, Booleans,
// Singles, Doubles and dates, and how spaces are trimmed. Most slots run once per row of the
// matching _data slot and compare one format or parse call with that row. Number and date forms
// follow QLocale's process-wide default, so the slots that depend on it set it before they call
// anything. Long generated runs add round trips and a comparison with an independent formatter to
// the hand-picked rows.
class TestTextForms : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this after every row, so a locale set by one row cannot leak into a slot that
    // sets none, such as booleanParse.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // Texts are rounded to the nearest whole number, a half going to the even neighbour, and the
    // range is checked after the rounding. In refused rows the value column is filler that is not
    // compared.
    void integerRounding_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("min");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        const qint64 i16min = -32768, i16max = 32767, l32min = -2147483648LL, l32max = 2147483647LL;
        // 12.5 lies midway between 12 and 13 and goes to 12, the even one; 13.5 in the next row
        // goes up to 14 by the same rule.
        QTest::newRow("half down to even") << "en_US"
                                           << "12.5" << i16min << i16max << true << qint64(12);
        QTest::newRow("half up to even") << "en_US"
                                         << "13.5" << i16min << i16max << true << qint64(14);
        QTest::newRow("negative half to even") << "en_US"
                                               << "-2.5" << i16min << i16max << true << qint64(-2);
        QTest::newRow("not a half") << "en_US"
                                    << "2.51" << i16min << i16max << true << qint64(3);
        QTest::newRow("spaces around") << "en_US"
                                       << "  42 " << i16min << i16max << true << qint64(42);
        // A number outside the range is refused, not clamped to 32767.
        QTest::newRow("int above range") << "en_US"
                                         << "40000" << i16min << i16max << false << qint64(0);
        QTest::newRow("int at top") << "en_US"
                                    << "32767" << i16min << i16max << true << qint64(32767);
        // The half goes to the even 32768, one past the top, so the text is refused although its
        // whole part fits.
        QTest::newRow("int rounds past top") << "en_US"
                                             << "32767.5" << i16min << i16max << false << qint64(0);
        QTest::newRow("int at bottom") << "en_US"
                                       << "-32768" << i16min << i16max << true << qint64(-32768);
        QTest::newRow("byte 256") << "en_US"
                                  << "256" << qint64(0) << qint64(255) << false << qint64(0);
        // Above 255 as written but 255 once rounded, so it is accepted: checking the range before
        // rounding would break this row.
        QTest::newRow("byte 255.4") << "en_US"
                                    << "255.4" << qint64(0) << qint64(255) << true << qint64(255);
        // The half goes to the even 0, so a negative text can still be a valid Byte.
        QTest::newRow("byte -0.5 rounds to 0") << "en_US"
                                               << "-0.5" << qint64(0) << qint64(255) << true << qint64(0);
        QTest::newRow("byte -1") << "en_US"
                                 << "-1" << qint64(0) << qint64(255) << false << qint64(0);
        QTest::newRow("long top") << "en_US"
                                  << "2147483647" << l32min << l32max << true << l32max;
        QTest::newRow("long past top") << "en_US"
                                       << "2147483648" << l32min << l32max << false << qint64(0);
        QTest::newRow("long bottom") << "en_US"
                                     << "-2147483648" << l32min << l32max << true << l32min;
        QTest::newRow("grouping in en_US") << "en_US"
                                           << "1,234" << l32min << l32max << true << qint64(1234);
        // The comma is the decimal separator here, so this reads as 2.5 and rounds to the even 2.
        // In en_US the same character groups digits, as in the row above.
        QTest::newRow("decimal comma in de_DE") << "de_DE"
                                                << "2,5" << i16min << i16max << true << qint64(2);
        // Empty text is a refusal, not a zero.
        QTest::newRow("empty text") << "en_US"
                                    << "" << i16min << i16max << false << qint64(0);
        QTest::newRow("not a number") << "en_US"
                                      << "abc" << i16min << i16max << false << qint64(0);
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
        // The output is compared only after a success, so this test does not fix what a refused
        // parse leaves in it.
        if (ok)
            QCOMPARE(got, value);
    }

    // ParseBoolean has no way to report a failure: after spaces are trimmed, "true" in any case
    // gives true and every other text here gives false, numbers included.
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

    // Singles are written with as few digits as read back to the same value: fixed notation up to
    // seven whole digits and down to 0.00001, beyond that an exponent of at least two digits. No
    // digit grouping is written.
    void singleForms_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << "en_US" << 42.0f << "42";
        QTest::newRow("fraction") << "en_US" << 1.5f << "1.5";
        QTest::newRow("negative") << "en_US" << -0.25f << "-0.25";
        QTest::newRow("decimal comma") << "de_DE" << 1.5f << "1,5";
        // This is the float right after 1. Cut to seven digits it would read 1.000000 and come
        // back as 1, so the eighth digit has to stay.
        QTest::newRow("needs eight digits") << "en_US" << 1.0000001f << "1.0000001";
        // Eight whole digits are one too many for fixed notation; the seven of 1234567 in the next
        // row are the most it takes.
        QTest::newRow("large uses exponent") << "en_US" << 12345678.0f << "1.2345678E+07";
        QTest::newRow("seven digits stay fixed") << "en_US" << 1234567.0f << "1234567";
        QTest::newRow("small fixed") << "en_US" << 0.00001f << "0.00001";
        QTest::newRow("smaller uses exponent") << "en_US" << 0.000001f << "1E-06";
        QTest::newRow("huge") << "de_DE" << 3.4e38f << "3,4E+38";
        QTest::newRow("zero") << "en_US" << 0.0f << "0";
        // The sign of zero is part of the value and must show in the text, or the bit comparison
        // after reading back would fail.
        QTest::newRow("negative zero") << "en_US" << -0.0f << "-0";
    }
    void singleForms() {
        QFETCH(QString, locale);
        QFETCH(float, value);
        QFETCH(QString, text);
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(FormatSingle(value), text);
        // Starts at a value that no row expects, so a parse that reports success without writing
        // its output is noticed.
        float back = -1.0f;
        QVERIFY(ParseSingle(text, back));
        // Bits are compared because -0 equals 0 as a number and QCOMPARE on floats allows a small
        // tolerance; either would hide a text that reads back slightly wrong.
        QCOMPARE(std::bit_cast<quint32>(back), std::bit_cast<quint32>(value));
    }

    // A Double's text is the shortest that reads back to the same bits, fixed up to fifteen
    // whole digits, in the locale's form.
    void doubleForms_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << "en_US" << 42.0 << "42";
        QTest::newRow("decimal comma") << "de_DE" << -1.5 << "-1,5";
        // The sum is not the double nearest to 0.3 but a neighbour of it, so "0.3" would read back
        // as another value and all seventeen digits are needed.
        QTest::newRow("seventeen digits when needed") << "en_US" << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("fifteen whole digits stay fixed") << "en_US" << 123456789012345.0 << "123456789012345";
        // The value is below 2^53 and so held exactly; the exponent comes from the count of whole
        // digits, not from lost precision.
        QTest::newRow("sixteen take an exponent") << "en_US" << 1234567890123456.0 << "1.234567890123456E+15";
        QTest::newRow("small fixed") << "en_US" << 0.00001 << "0.00001";
        QTest::newRow("smaller uses exponent") << "de_DE" << 1.5e-7 << "1,5E-07";
        QTest::newRow("largest") << "de_DE" << std::numeric_limits<double>::max() << "1,7976931348623157E+308";
        QTest::newRow("most negative") << "en_US" << -std::numeric_limits<double>::max() << "-1.7976931348623157E+308";
        // The smallest positive double is about 4.94E-324, but one digit is enough to tell it from
        // its neighbours, so the shortest text is 5E-324.
        QTest::newRow("least subnormal") << "en_US" << std::numeric_limits<double>::denorm_min() << "5E-324";
        QTest::newRow("zero") << "en_US" << 0.0 << "0";
        QTest::newRow("negative zero") << "de_DE" << -0.0 << "-0";
    }
    void doubleForms() {
        QFETCH(QString, locale);
        QFETCH(double, value);
        QFETCH(QString, text);
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(FormatDouble(value), text);
        double back = 1;
        QVERIFY(ParseDouble(text, back));
        QCOMPARE(std::bit_cast<quint64>(back), std::bit_cast<quint64>(value));
    }

    // Past either end of its type's range a number is no value of that type, for every number
    // type; the largest magnitudes the type holds still read.
    void numbersBeyondTheRange_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        // About 1.2E+41, written without an exponent: past the range of Single and of the whole
        // number types, though a double could hold its magnitude.
        const QString digits42 = QStringLiteral("123456789012345678901234567890123456789012");
        QTest::newRow("Single 1e39") << "en_US"
                                     << "Single"
                                     << "1e39" << false;
        QTest::newRow("Single -3.5e38") << "en_US"
                                        << "Single"
                                        << "-3.5e38" << false;
        // The limit lies half a float step above the largest Single, at about 3.40282357E+38. This
        // text is beyond it and so has no nearest finite float.
        QTest::newRow("Single just past the largest") << "en_US"
                                                      << "Single"
                                                      << "3.4028236E+38" << false;
        QTest::newRow("Single 42 digits") << "en_US"
                                          << "Single" << digits42 << false;
        QTest::newRow("Single negative 42 digits") << "en_US"
                                                   << "Single" << QStringLiteral("-") + digits42 << false;
        // Slightly more than the largest Single, which is about 3.40282347E+38, but still nearest
        // to it, so it reads as that value.
        QTest::newRow("Single largest") << "en_US"
                                        << "Single"
                                        << "3.4028235E+38" << true;
        QTest::newRow("Single most negative") << "en_US"
                                              << "Single"
                                              << "-3.4028235E+38" << true;
        QTest::newRow("de_DE Single 1E39") << "de_DE"
                                           << "Single"
                                           << "1E39" << false;
        QTest::newRow("de_DE Single -3,5E+38") << "de_DE"
                                               << "Single"
                                               << "-3,5E+38" << false;
        QTest::newRow("de_DE Single just past the largest") << "de_DE"
                                                            << "Single"
                                                            << "3,4028236E+38" << false;
        QTest::newRow("de_DE Single 42 digits") << "de_DE"
                                                << "Single" << digits42 << false;
        QTest::newRow("de_DE Single largest") << "de_DE"
                                              << "Single"
                                              << "3,4028235E+38" << true;
        QTest::newRow("Double largest") << "en_US"
                                        << "Double"
                                        << "1.7976931348623157E+308" << true;
        QTest::newRow("Double most negative") << "en_US"
                                              << "Double"
                                              << "-1.7976931348623157E+308" << true;
        // The same limit for doubles: 1.7976931348623157E+308 still rounds to the largest double,
        // while this text lies more than half a step above it.
        QTest::newRow("Double just past the largest") << "en_US"
                                                      << "Double"
                                                      << "1.7976931348623159E+308" << false;
        QTest::newRow("Double -1.8e308") << "en_US"
                                         << "Double"
                                         << "-1.8e308" << false;
        QTest::newRow("Double 1e309") << "en_US"
                                      << "Double"
                                      << "1e309" << false;
        QTest::newRow("de_DE Double largest") << "de_DE"
                                              << "Double"
                                              << "1,7976931348623157E+308" << true;
        QTest::newRow("de_DE Double past the end") << "de_DE"
                                                   << "Double"
                                                   << "-1,8E+308" << false;
        QTest::newRow("Byte 42 digits") << "en_US"
                                        << "Byte" << digits42 << false;
        // In de_DE the dot groups digits, so this is -32769, one below the range. Read as a
        // decimal it would be about -33 and fit.
        QTest::newRow("Int below range") << "de_DE"
                                         << "Int"
                                         << "-32.769" << false;
        QTest::newRow("Long 42 digits") << "de_DE"
                                        << "Long" << digits42 << false;
        QTest::newRow("Long 1e39") << "en_US"
                                   << "Long"
                                   << "1e39" << false;
    }
    void numbersBeyondTheRange() {
        QFETCH(QString, locale);
        QFETCH(QString, type);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QLocale::setDefault(QLocale(locale));
        float f = 0;
        double d = 0;
        qint64 n = 0;
        // The type name picks the parser and, for whole numbers, the limits; any name not listed
        // falls through to the range of Long.
        if (type == u"Single")
            QCOMPARE(ParseSingle(text, f), ok);
        else if (type == u"Double")
            QCOMPARE(ParseDouble(text, d), ok);
        else if (type == u"Byte")
            QCOMPARE(ParseInteger(text, 0, 255, n), ok);
        else if (type == u"Int")
            QCOMPARE(ParseInteger(text, -32768, 32767, n), ok);
        else
            QCOMPARE(ParseInteger(text, -2147483648LL, 2147483647LL, n), ok);
        // Every accepted row holds the largest magnitude of its type, so fabs lets one check serve
        // both signs. An accepted Single or Double row with another value would need its own
        // expectation.
        if (ok && type == u"Single")
            QCOMPARE(std::fabs(f), std::numeric_limits<float>::max());
        if (ok && type == u"Double")
            QCOMPARE(std::fabs(d), std::numeric_limits<double>::max());
    }

    // A Single reads its text with the locale's number parser, as Int and Long do: the same
    // grouping, the same decimal separator, the same refusals.
    void numberTextsReadAlikeAcrossTypes_data() {
        // Single and Long have separate ok columns because a text can be well formed and still fit
        // only one of them, as 1,5E+20 does.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("singleOk");
        QTest::addColumn<float>("single");
        QTest::addColumn<bool>("longOk");
        QTest::addColumn<qint64>("whole");
        QTest::newRow("en_US grouping") << "en_US"
                                        << "1,500" << true << 1500.0f << true << qint64(1500);
        // The same text gives 1.5 as a Single and 2 as a Long, where the half goes to the even
        // number.
        QTest::newRow("en_US decimal") << "en_US"
                                       << "1.5" << true << 1.5f << true << qint64(2);
        QTest::newRow("en_US plus sign") << "en_US"
                                         << "+3" << true << 3.0f << true << qint64(3);
        // The comma groups digits in en_US, and a group needs three digits after it. The text is
        // refused rather than read as 15 or as 1.5.
        QTest::newRow("en_US decimal comma refused") << "en_US"
                                                     << "1,5" << false << 0.0f << false << qint64(0);
        QTest::newRow("de_DE grouping") << "de_DE"
                                        << "1.500" << true << 1500.0f << true << qint64(1500);
        QTest::newRow("de_DE grouping of a negative") << "de_DE"
                                                      << "-2.500" << true << -2500.0f << true << qint64(-2500);
        QTest::newRow("de_DE two groups") << "de_DE"
                                          << "12.345.678" << true << 12345678.0f << true << qint64(12345678);
        // Dot and comma together: 1500.25 is exact as a Single and rounds to 1500 as a Long.
        QTest::newRow("de_DE grouping and decimals") << "de_DE"
                                                     << "1.500,25" << true << 1500.25f << true << qint64(1500);
        QTest::newRow("de_DE decimal comma") << "de_DE"
                                             << "12,5" << true << 12.5f << true << qint64(12);
        // In de_DE the dot is only a grouping sign, and one digit after it makes no group, so a
        // decimal typed the en_US way is refused rather than read as 1.
        QTest::newRow("de_DE 0.1 refused") << "de_DE"
                                           << "0.1" << false << 0.0f << false << qint64(0);
        QTest::newRow("de_DE 1.5 refused") << "de_DE"
                                           << "1.5" << false << 0.0f << false << qint64(0);
        QTest::newRow("de_DE exponent") << "de_DE"
                                        << "1,5E+20" << true << 1.5e20f << false << qint64(0);
        // 16777217 is 2^24 + 1, which a float cannot hold. It lies midway between 16777216 and
        // 16777218 and goes to the first, whose last bit is even, while the Long keeps every
        // digit.
        QTest::newRow("de_DE rounds to the nearest float")
            << "de_DE"
            << "16.777.217" << true << 16777216.0f << true << qint64(16777217);
        // U+202F is the narrow no-break space that groups digits in French; the next row shows
        // that a plain typed space must be taken as well.
        QTest::newRow("fr_FR narrow space grouping") << "fr_FR"
                                                     << "1\u202F500" << true << 1500.0f << true << qint64(1500);
        QTest::newRow("fr_FR space grouping") << "fr_FR"
                                              << "1 500" << true << 1500.0f << true << qint64(1500);
        QTest::newRow("fr_FR decimal comma") << "fr_FR"
                                             << "0,1" << true << 0.1f << true << qint64(0);
        QTest::newRow("fr_FR 1.5 refused") << "fr_FR"
                                           << "1.5" << false << 0.0f << false << qint64(0);
    }
    void numberTextsReadAlikeAcrossTypes() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, singleOk);
        QFETCH(float, single);
        QFETCH(bool, longOk);
        QFETCH(qint64, whole);
        QLocale::setDefault(QLocale(locale));
        float f = -1.0f;
        QCOMPARE(ParseSingle(text, f), singleOk);
        if (singleOk)
            QCOMPARE(f, single);
        qint64 n = -1;
        QCOMPARE(ParseInteger(text, -2147483648LL, 2147483647LL, n), longOk);
        if (longOk)
            QCOMPARE(n, whole);
    }

    // Every float in a spread of magnitudes reads back exactly from its text, in each locale.
    void singleRoundTrip() {
        for (const char* name : {"en_US", "de_DE", "fr_FR"}) {
            QLocale::setDefault(QLocale(QString::fromLatin1(name)));
            quint32 bits = 0x00800000; // smallest normal
            // Stepping the bit pattern rather than the value spreads the samples evenly over the
            // exponents: a power of two spans 8388608 patterns, so this step takes about 78 floats
            // from each one it passes.
            for (int i = 0; i < 5000; ++i, bits += 0x0001A3F1) {
                float v;
                std::memcpy(&v, &bits, sizeof v);
                if (!std::isfinite(v))
                    break;
                for (float x : {v, -v}) {
                    const QString text = FormatSingle(x);
                    float back = 0;
                    // The text is given as the failure message, since a loop has no row name to
                    // tell which value broke.
                    QVERIFY2(ParseSingle(text, back), qPrintable(text));
                    QCOMPARE(back, x);
                }
            }
        }
    }

    // Each Single's text is the one an independent formatter (the benchmarks' floor) gives:
    // floats spread over every magnitude, each float near the ends of the range of fixed
    // notation, values with few decimals (amounts) and the halfway cases between them. With
    // QM_EVERY_SINGLE=1 in the environment, every float from 1 to 10^7 (a few minutes).
    void singleTextsAsTheFloorGivesThem() {
        std::vector<float> values;
        // Puts in both signs of each value and drops zero, infinity and NaN, so the loops below
        // may run over their edges without checks of their own.
        auto add = [&values](float x) {
            if (std::isfinite(x) && x != 0.0f) {
                values.push_back(x);
                values.push_back(-x);
            }
        };
        const bool every = qEnvironmentVariable("QM_EVERY_SINGLE") == QLatin1String("1");
        // From 1 to 10^7 there are about 194.5 million floats. A step of 997 takes some 195,000 of
        // them; a step of 1 takes all, and with their negatives the vector then holds about 389
        // million floats, or 1.6 GB.
        const quint32 step = every ? 1 : 997;
        const quint32 first = std::bit_cast<quint32>(1.0f), last = std::bit_cast<quint32>(1e7f);
        // The bit patterns of positive floats rise in the same order as their values, so counting
        // through the patterns visits neighbouring floats in turn.
        for (quint32 bits = first; bits <= last; bits += step)
            add(std::bit_cast<float>(bits));
        // 0x7F800000 is the pattern of infinity, so this runs from the smallest normal float up
        // through the whole finite range.
        for (quint32 bits = 0x00800000; bits < 0x7F800000; bits += 0x0001A3F1)
            add(std::bit_cast<float>(bits));
        // Takes 200 floats on either side of each edge, among them 10^7 and 0.00001 where the
        // notation changes. A negative i wraps when cast to quint32, and the unsigned addition
        // wraps back, so it steps down.
        for (const float edge : {1.0f, 1e7f, 0.99999994f, 9999999.0f, 1e-5f, 0.5f})
            for (int i = -200; i <= 200; ++i)
                add(std::bit_cast<float>(std::bit_cast<quint32>(edge) + quint32(i)));
        // From one whole number come an amount in hundredths, a half and a number of eighths: 7
        // gives 0.07, 7.5 and 0.875. The zeros that the first round makes are dropped by add.
        for (int cents = 0; cents < 2000000; cents += 7) {
            add(float(cents) / 100.0f);
            add(float(cents) + 0.5f);
            add(float(cents) / 8.0f);
        }
        for (const char* name : {"en_US", "de_DE"}) {
            const QLocale locale{QString::fromLatin1(name)};
            QLocale::setDefault(locale);
            const std::string point = FloorText::FormsOf(locale).point;
            // Must come after setDefault, as the forms are those of the current default locale.
            // They are fetched once per locale rather than for each value.
            const textforms::LocaleForms& forms = textforms::CurrentForms();
            int differences = 0;
            for (const float x : values) {
                char ours[textforms::kMaxSingleChars];
                // PutSingle returns the end of what it wrote, so the length is that pointer less
                // the start of the buffer, which has to offer kMaxSingleChars.
                const std::string_view text(ours, std::size_t(textforms::PutSingle(ours, x, forms) - ours));
                const std::string expected = FloorText::SingleText(x, point);
                // The counter goes up only on a mismatch, and only the first five are printed, so
                // a broken formatter does not flood the log while the total still fails the test.
                // Nine digits in the message are enough to identify any float.
                if (text != expected && ++differences <= 5)
                    qWarning("%s: %.9g gives %s, the floor %s", name, double(x), std::string(text).c_str(),
                             expected.c_str());
            }
            QCOMPARE(differences, 0);
        }
    }

    // A date's text leaves out the time at midnight and leaves out the date on day 0, which is 30
    // Dec 1899.
    void dateForms_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        const double d = MakeDate(2026, 12, 17, 14, 5, 9);
        QTest::newRow("en_US date and time") << "en_US" << d << QStringLiteral("12/17/2026 2:05:09\u202FPM");
        QTest::newRow("de_DE date and time") << "de_DE" << d << "17.12.2026 14:05:09";
        QTest::newRow("midnight leaves out the time") << "de_DE" << MakeDate(2026, 1, 2, 0, 0, 0) << "02.01.2026";
        QTest::newRow("day 0 leaves out the date") << "de_DE" << MakeDate(1899, 12, 30, 6, 0, 0) << "06:00:00";
        // Both rules apply to 0.0 and together would leave an empty text, so the time is shown.
        QTest::newRow("zero is midnight of day 0") << "de_DE" << 0.0 << "00:00:00";
        // The day before day 0 is an ordinary date: its value is -1.25, and both parts must
        // appear.
        QTest::newRow("before 1899 keeps its time")
            << "de_DE" << MakeDate(1899, 12, 29, 6, 0, 0) << "29.12.1899 06:00:00";
        // Years below 1000 are padded to four digits; as two digits they would fall under the
        // two-digit year rule when read back.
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
        // Parses the text as FormatDate gave it, not the copy with replaced spaces, so the parser
        // has to accept the space that the locale itself puts before AM/PM.
        QVERIFY2(ParseDate(FormatDate(value), back), qPrintable(FormatDate(value)));
        QCOMPARE(back, value);
    }

    // The texts of days and times are kept for reuse: the same value gives the same text the
    // second time, in UTF-16 and UTF-8, after a change of locale too, and two days that share
    // a place among the kept texts do not mix.
    void keptDateTextsFollowTheLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("before"); // formatted first, so its texts are kept
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        const double march5 = MakeDate(2024, 3, 5, 7, 8, 9);
        QTest::newRow("same value again") << "de_DE" << march5 << march5 << "05.03.2024 07:08:09";
        QTest::newRow("same value, other locale") << "en_US" << march5 << march5 << "3/5/2024 7:08:09 AM";
        QTest::newRow("same day, other time")
            << "de_DE" << march5 << MakeDate(2024, 3, 5, 19, 0, 1) << "05.03.2024 19:00:01";
        // 4096 days is the distance at which two days share a place among the kept texts, so the
        // day formatted first must not answer for this one.
        QTest::newRow("4096 days later, same time") << "de_DE" << march5 << march5 + 4096 << "23.05.2035 07:08:09";
        // The time kept from the value before must not be added to a date at midnight.
        QTest::newRow("same time, another day at midnight")
            << "de_DE" << march5 << MakeDate(2024, 3, 6, 0, 0, 0) << "06.03.2024";
        // Uses the same time of day as the value before, now on day 0: the kept time may be used
        // again, but the date has to go.
        QTest::newRow("time alone after a date")
            << "en_US" << march5 << MakeDate(1899, 12, 30, 7, 8, 9) << "7:08:09 AM";
        QTest::newRow("C month names") << "C" << march5 << MakeDate(2024, 3, 5, 0, 0, 0) << "5 Mar 2024";
    }

    void keptDateTextsFollowTheLocale() {
        QFETCH(QString, locale);
        QFETCH(double, before);
        QFETCH(double, value);
        QFETCH(QString, text);
        // The texts kept in another locale are not taken for this one's.
        QLocale::setDefault(
            QLocale(locale == QLatin1String("de_DE") ? QStringLiteral("en_US") : QStringLiteral("de_DE")));
        // Formats the value in a different locale first: en_US for the de_DE rows and de_DE for
        // all others, the C row included. A text kept without regard to locale would then show up
        // as a wrong one below.
        FormatDate(value);
        QLocale::setDefault(QLocale(locale));
        FormatDate(before);
        // The first pass may have to build the text and the second can take the kept one; both
        // must give the same.
        for (int time = 0; time < 2; ++time) {
            QString shown = FormatDate(value);
            shown.replace(QChar(0x202F), QLatin1Char(' '));
            QCOMPARE(shown, text);
            // A UTF-16 unit takes at most three bytes in UTF-8, as U+202F does, so three times the
            // character limit is enough.
            char utf8[kMaxDateChars * 3];
            const char* end = PutDate(utf8, value, CurrentForms());
            // Compared with the unchanged text, so the UTF-8 form must carry the very same space
            // characters as the UTF-16 one.
            QCOMPARE(QByteArray(utf8, end - utf8), FormatDate(value).toUtf8());
        }
    }

    // Dates before 30 Dec 1899: the whole part is the day and the fraction's absolute value the
    // time of day, rounded to the second; a time that rounds to 24:00 is the next day's
    // midnight. The text reads back to that same second.
    void datesBeforeTheEpoch_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text"); // de_DE
        QTest::addColumn<double>("back");
        // The whole part -1 is 29 Dec and the fraction 0.25 counts forward to 06:00. Taken as a
        // plain point on the number line, the value would be 28 Dec 18:00.
        QTest::newRow("-1.25 is 29 Dec 06:00") << -1.25 << "29.12.1899 06:00:00" << -1.25;
        QTest::newRow("-1.75 is 29 Dec 18:00") << -1.75 << "29.12.1899 18:00:00" << -1.75;
        // Day -1 with 0.9999999 of a day is 86399.99 seconds, which rounds to 24:00 and carries to
        // day 0. Midnight of day 0 shows as a time alone and reads back as 0.0.
        QTest::newRow("-1.9999999 rounds to 30 Dec 00:00") << -1.9999999 << "00:00:00" << 0.0;
        QTest::newRow("-2.9999999 rounds to 29 Dec 00:00") << -2.9999999 << "29.12.1899" << -1.0;
        // The whole part is 0, so the carry goes forward to day 1: a negative value comes back as
        // a positive one.
        QTest::newRow("-0.9999999 rounds to 31 Dec 00:00") << -0.9999999 << "31.12.1899" << 1.0;
        QTest::newRow("-1.0000001 rounds down to 29 Dec") << -1.0000001 << "29.12.1899" << -1.0;
        // On day 0 the sign carries no meaning: -0.5 and 0.5 are both noon, and reading the text
        // gives the positive form.
        QTest::newRow("-0.5 is noon of day 0") << -0.5 << "12:00:00" << 0.5;
        // 0.5000058 of a day is 43200.501 seconds, which rounds to 43201, or 12:00:01. The value
        // read back is minus the sum of day and fraction, since the fraction is stored away from
        // zero.
        QTest::newRow("-2.5000058 rounds to the next second")
            << -2.5000058 << "28.12.1899 12:00:01" << -(2.0 + 43201.0 / 86400.0);
        QTest::newRow("1 Jan 1800 noon") << MakeDate(1800, 1, 1, 12, 0, 0) << "01.01.1800 12:00:00"
                                         << MakeDate(1800, 1, 1, 12, 0, 0);
        QTest::newRow("2.9999999 rounds to 2 Jan 1900") << 2.9999999 << "02.01.1900" << 3.0;
        // Carrying here would give 1 Jan of the year 10000, which is outside the range of dates,
        // so the time stays at the day's last second.
        QTest::newRow("the last day does not round past itself")
            << 2958465.9999999 << "31.12.9999 23:59:59" << MakeDate(9999, 12, 31, 23, 59, 59);
    }
    void datesBeforeTheEpoch() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QFETCH(double, back);
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        QCOMPARE(FormatDate(value), text);
        double read = 1e9;
        QVERIFY(ParseDate(text, read));
        QCOMPARE(read, back);
        // The value and what its text read back as can differ as numbers, as -0.5 and 0.5 do, so
        // both are split and compared by year, month, day, hour, minute and second.
        int parts[2][6];
        bool day[2], time[2];
        for (int k = 0; k < 2; ++k) {
            int* p = parts[k];
            SplitDate(k == 0 ? value : read, p[0], p[1], p[2], p[3], p[4], p[5], day[k], time[k]);
        }
        QCOMPARE(QList<int>(parts[1], parts[1] + 6), QList<int>(parts[0], parts[0] + 6)); // the same second
    }

    void dateParse_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        // ISO texts are read in any locale, with a space or a T before the time, beside the
        // locale's own form.
        QTest::newRow("iso with space") << "de_DE"
                                        << "2026-12-17 14:05:00" << true << MakeDate(2026, 12, 17, 14, 5, 0);
        QTest::newRow("iso with T") << "en_US"
                                    << "2026-12-17T14:05:00" << true << MakeDate(2026, 12, 17, 14, 5, 0);
        QTest::newRow("iso date") << "en_US"
                                  << "2026-12-17" << true << MakeDate(2026, 12, 17, 0, 0, 0);
        QTest::newRow("locale date") << "de_DE"
                                     << "17.12.2026" << true << MakeDate(2026, 12, 17, 0, 0, 0);
        QTest::newRow("no date") << "de_DE"
                                 << "morgen" << false << 0.0;
        QTest::newRow("empty") << "en_US"
                               << "" << false << 0.0;
        // A day that the month does not have is refused, not carried over into March.
        QTest::newRow("invalid day") << "en_US"
                                     << "2026-02-30" << false << 0.0;
        // The last valid year is 9999, so this is the first day out of range.
        QTest::newRow("year 10000") << "en_US"
                                    << "10000-01-01" << false << 0.0;
        // Two-digit years: 00 to 29 are 2000 to 2029, 30 to 99 are 1930 to 1999.
        QTest::newRow("en_US 24") << "en_US"
                                  << "3/15/24" << true << MakeDate(2024, 3, 15, 0, 0, 0);
        QTest::newRow("en_US 00") << "en_US"
                                  << "1/1/00" << true << MakeDate(2000, 1, 1, 0, 0, 0);
        QTest::newRow("en_US 29") << "en_US"
                                  << "12/31/29" << true << MakeDate(2029, 12, 31, 0, 0, 0);
        QTest::newRow("en_US 30") << "en_US"
                                  << "1/1/30" << true << MakeDate(1930, 1, 1, 0, 0, 0);
        QTest::newRow("en_US 99") << "en_US"
                                  << "12/31/99" << true << MakeDate(1999, 12, 31, 0, 0, 0);
        // The two-digit year rule holds with a time behind it too, and a plain space before PM is
        // accepted.
        QTest::newRow("en_US 24 with a time") << "en_US"
                                              << "3/15/24 1:05:09 PM" << true << MakeDate(2024, 3, 15, 13, 5, 9);
        QTest::newRow("de_DE 24") << "de_DE"
                                  << "15.03.24" << true << MakeDate(2024, 3, 15, 0, 0, 0);
        QTest::newRow("de_DE 29 with a time") << "de_DE"
                                              << "15.03.29 08:30:00" << true << MakeDate(2029, 3, 15, 8, 30, 0);
        QTest::newRow("de_DE 30") << "de_DE"
                                  << "15.03.30" << true << MakeDate(1930, 3, 15, 0, 0, 0);
        // Only two-digit years are moved into 1930 to 2029: 1924 stays as written, while 24 above
        // becomes 2024.
        QTest::newRow("de_DE four digits stay") << "de_DE"
                                                << "15.03.1924" << true << MakeDate(1924, 3, 15, 0, 0, 0);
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
                // The years run from 100 to 8096, so both sides of day 0 are covered, and days
                // stop at 28 to be valid in every month. 7 and 13 share no factor with 60, so all
                // minutes and seconds come up: i = 1 gives 2 Feb 104, 01:07:13.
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
        // Text made only of spaces is trimmed to nothing; the cuts from the two ends must not
        // cross.
        QCOMPARE(TrimSpaces(QStringLiteral("   ")), QString());
    }

    // The copy and the view forms cut the same spaces and nothing else.
    void trimSpacesViewAndCopy_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("spaces both sides") << QStringLiteral("  a b  ") << QStringLiteral("a b");
        QTest::newRow("nothing to cut") << QStringLiteral("ab") << QStringLiteral("ab");
        QTest::newRow("only spaces") << QStringLiteral("    ") << QString();
        QTest::newRow("empty") << QString() << QString();
        // The inner spaces stay because a tab and a line break stand at the ends; trimming stops
        // at the first character that is not a plain space.
        QTest::newRow("tabs and line breaks kept") << QStringLiteral("\t a \r\n") << QStringLiteral("\t a \r\n");
        // U+00A0 is not a plain space and stays, while the ordinary space at the other end is cut.
        QTest::newRow("no-break space kept") << QStringLiteral(u"\u00A0a ") << QStringLiteral(u"\u00A0a");
        QTest::newRow("one trailing space") << QStringLiteral("x ") << QStringLiteral("x");
    }
    void trimSpacesViewAndCopy() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TrimSpaces(text), expected);
        // Picks the overload that takes a view; its result is copied into a QString for the
        // comparison while text is still alive.
        QCOMPARE(TrimSpaces(QStringView(text)).toString(), expected);
    }
};

// The guiless main starts only a core application, so the tests run without a display.
QTEST_GUILESS_MAIN(TestTextForms)
#include "test_textforms.moc"
