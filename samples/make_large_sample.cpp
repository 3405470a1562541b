// Makes the sample databases with deterministic pseudo-random, realistic values:
//   qm_make_large_sample <file.pdb>       the 65,535-record, 10-field table (built, not committed)
//   qm_make_large_sample --small <folder> customers.pdb and inventory.pdb (committed)
#include "pdb/format/PdbTable.h"
#include "pdb/format/ValueCodec.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QVariantList>

#include <cstdio>
#include <random>

namespace {

// Builds a table in memory record by record, then encodes it and writes it out in one go. main
// picks the builder from the arguments; a builder declares the fields on a Sample, seeds its own
// Dice with a constant, adds the records and returns the Sample for Save. Fields must be complete
// before the first record, because AddRecord walks the field list to encode the values. Draws come
// from one running sequence, so adding, removing or moving one changes the random values after it
// in that table.
const QStringList kFirst = {
    QStringLiteral("Ana"),     QStringLiteral("Bruno"),  QStringLiteral("Chloé"),     QStringLiteral("Daniel"),
    QStringLiteral("Émilie"),  QStringLiteral("Farid"),  QStringLiteral("Grace"),     QStringLiteral("Hiroshi"),
    QStringLiteral("Inês"),    QStringLiteral("Jonas"),  QStringLiteral("Katarzyna"), QStringLiteral("Liam"),
    QStringLiteral("María"),   QStringLiteral("Noah"),   QStringLiteral("Olga"),      QStringLiteral("Pedro"),
    QStringLiteral("Quentin"), QStringLiteral("Rosa"),   QStringLiteral("Søren"),     QStringLiteral("Tomás"),
    QStringLiteral("Uma"),     QStringLiteral("Viktor"), QStringLiteral("Wen"),       QStringLiteral("Yara"),
    QStringLiteral("Zoë")};
const QStringList kLast = {
    QStringLiteral("Almeida"),  QStringLiteral("Becker"),    QStringLiteral("Castro"),   QStringLiteral("Dubois"),
    QStringLiteral("Eriksson"), QStringLiteral("Fernández"), QStringLiteral("García"),   QStringLiteral("Hansen"),
    QStringLiteral("Ivanova"),  QStringLiteral("Jensen"),    QStringLiteral("Kowalski"), QStringLiteral("López"),
    QStringLiteral("Müller"),   QStringLiteral("Nakamura"),  QStringLiteral("O'Brien"),  QStringLiteral("Petrov"),
    QStringLiteral("Rossi"),    QStringLiteral("Silva"),     QStringLiteral("Tanaka"),   QStringLiteral("Weber")};
const QStringList kCities = {
    QStringLiteral("Lisboa"),  QStringLiteral("Porto"),  QStringLiteral("Madrid"),       QStringLiteral("São Paulo"),
    QStringLiteral("Köln"),    QStringLiteral("Paris"),  QStringLiteral("Montréal"),     QStringLiteral("Osaka"),
    QStringLiteral("Kraków"),  QStringLiteral("Dublin"), QStringLiteral("Buenos Aires"), QStringLiteral("Oslo"),
    QStringLiteral("Toronto"), QStringLiteral("Zürich"), QStringLiteral("Sevilla"),      QStringLiteral("Göteborg")};
const QStringList kItems = {
    QStringLiteral("Hex bolt M6"),      QStringLiteral("Wood screw 4x40"), QStringLiteral("Hinge, brass"),
    QStringLiteral("Cable tie 200 mm"), QStringLiteral("LED bulb E27"),    QStringLiteral("Extension cord 5 m"),
    QStringLiteral("Paint roller"),     QStringLiteral("Masking tape"),    QStringLiteral("Drill bit 8 mm"),
    QStringLiteral("Sandpaper P120"),   QStringLiteral("Wall plug 6 mm"),  QStringLiteral("Spirit level 60 cm"),
    QStringLiteral("Work gloves"),      QStringLiteral("Safety glasses"),  QStringLiteral("Tape measure 5 m"),
    QStringLiteral("Silicone sealant"), QStringLiteral("Door handle"),     QStringLiteral("Padlock 40 mm")};

// Raw 32-bit draws are the same everywhere; the ranges are cut from them by hand.
class Dice {
public:
    explicit Dice(quint32 xSeed) : engine(xSeed) {}
    // Gives 0 to n - 1 and uses up one draw; n must not be 0, since it is the divisor. The
    // standard fixes the output of mt19937 but not that of uniform_int_distribution, hence the
    // plain remainder.
    quint32 Below(quint32 n) { return quint32(engine() % n); }
    // The list must not be empty. The reference points into the list, so it lasts only as long as
    // the list does.
    const QString& Pick(const QStringList& xList) { return xList[qsizetype(Below(quint32(xList.size())))]; }
    // The limit is exclusive: Cents(2000000) gives 0.00 to 19999.99.
    double Cents(quint32 xMaxCents) { return Below(xMaxCents) / 100.0; }

private:
    std::mt19937 engine;
};

// OLE Automation dates: 1950-01-01 is 18264, 2024-12-31 is 45657.
double DateBetween(Dice& d, int xFrom, int xTo) {
    // The whole part is a day from xFrom to xTo - 1, so xTo must be the greater. The fraction is a
    // quarter hour, 96 to a day: a draw of 37 gives 37 / 96, which is 09:15.
    return double(xFrom + int(d.Below(quint32(xTo - xFrom)))) + d.Below(96) / 96.0;
}

// A sample table: its name and a fixed date, so the committed files do not change.
class Sample {
public:
    explicit Sample(const char* xName) {
        // leftJustified pads with zero bytes but does not cut a longer name, so the name must fit
        // in kNameSize.
        table.header.name = QByteArray(xName).leftJustified(pdb::kNameSize, '\0');
        // 2024-06-01 00:00 UTC in seconds since 1904.
        table.header.creationDate = table.header.modificationDate = 3800044800u;
    }
    Sample& AddField(const QString& xName, quint8 xType) {
        table.fields.push_back({xName, xType});
        return *this;
    }
    // One record of these values in field order (numbers for every type but String).
    void AddRecord(const QVariantList& xValues) {
        QByteArray data;
        // The field list drives the loop: xValues needs at least one value per field, and the type
        // declared for the field, not the type held in the variant, decides the encoding.
        for (size_t i = 0; i < table.fields.size(); ++i)
            Append(data, table.fields[i].type, xValues[qsizetype(i)]);
        table.AppendRecord(data, 0);
    }
    bool Save(const QString& xPath) const {
        QFile f(xPath);
        const QByteArray bytes = table.Encode(table.header);
        // QFile buffers what it is given, so a full disk may show only at the flush; success needs
        // all three steps.
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush())
            return true;
        std::fprintf(stderr, "cannot write %s\n", qPrintable(xPath));
        return false;
    }

private:
    static void Append(QByteArray& xData, quint8 xType, const QVariant& xValue) {
        namespace codec = pdb::codec;
        switch (xType) {
        case pdb::ftString:
            // Lengths are in UTF-8 bytes, not characters: "Zoë" takes four.
            codec::AppendString(xData, xValue.toString().toUtf8());
            break;
        case pdb::ftDate:
            codec::AppendDate(xData, xValue.toDouble());
            break;
        case pdb::ftByte:
            // The casts to the narrower types keep only the low bits, so a builder must draw
            // values that fit its field: a Byte of 256 would become 0.
            codec::AppendByte(xData, quint8(xValue.toInt()));
            break;
        case pdb::ftBoolean:
            codec::AppendBoolean(xData, xValue.toInt() != 0);
            break;
        case pdb::ftInt:
            codec::AppendInt(xData, qint16(xValue.toInt()));
            break;
        case pdb::ftLong:
            codec::AppendLong(xData, qint32(xValue.toLongLong()));
            break;
        case pdb::ftSingle:
            codec::AppendSingle(xData, xValue.toFloat());
            break;
        default:
            // A type without a case of its own lands here and is written as a double.
            codec::AppendDouble(xData, xValue.toDouble());
            break;
        }
    }

    pdb::PdbTable table = pdb::PdbTable::New({});
};

Sample Large() {
    Sample f("large");
    f.AddField(QStringLiteral("Name"), pdb::ftString)
        .AddField(QStringLiteral("City"), pdb::ftString)
        .AddField(QStringLiteral("Birth date"), pdb::ftDate)
        .AddField(QStringLiteral("Level"), pdb::ftByte)
        .AddField(QStringLiteral("Active"), pdb::ftBoolean)
        .AddField(QStringLiteral("Visits"), pdb::ftInt)
        .AddField(QStringLiteral("Points"), pdb::ftLong)
        .AddField(QStringLiteral("Discount"), pdb::ftSingle)
        .AddField(QStringLiteral("Balance"), pdb::ftSingle)
        .AddField(QStringLiteral("Last order"), pdb::ftDate);
    Dice d(20240601);
    // 65535 is the largest number that 16 unsigned bits hold.
    for (int i = 0; i < 65535; ++i) {
        const QString name = d.Pick(kFirst) + QLatin1Char(' ') + d.Pick(kLast);
        // Elements in braces are evaluated left to right, so the draws follow the column order;
        // ordinary function arguments would not promise that. Points are cast to int before 50000
        // is taken off, as an unsigned draw below 50000 would wrap; they run from -50000 to
        // 1949999. Balance runs from -5000.00 to 14999.99, and Active is true for three draws in
        // four.
        f.AddRecord({name, d.Pick(kCities), double(18264 + int(d.Below(20000))), int(d.Below(10)), d.Below(4) != 0,
                     int(d.Below(400)), int(d.Below(2000000)) - 50000, float(d.Below(41)) / 2.0f,
                     float(d.Cents(2000000) - 5000.0), DateBetween(d, 43831, 45657)});
    }
    return f;
}

Sample Customers() {
    Sample f("customers");
    f.AddField(QStringLiteral("Customer"), pdb::ftString)
        .AddField(QStringLiteral("City"), pdb::ftString)
        .AddField(QStringLiteral("Since"), pdb::ftDate)
        .AddField(QStringLiteral("Tier"), pdb::ftByte)
        .AddField(QStringLiteral("Newsletter"), pdb::ftBoolean)
        .AddField(QStringLiteral("Orders"), pdb::ftInt)
        .AddField(QStringLiteral("Lifetime cents"), pdb::ftLong)
        .AddField(QStringLiteral("Discount %"), pdb::ftSingle);
    // Each table has its own Dice, so a change to the draws of one leaves the others as they were.
    Dice d(7);
    // Tier is 1 to 3, Newsletter is true for one draw in three, and Discount goes from 0 to 15 in
    // steps of a half.
    for (int i = 0; i < 48; ++i)
        f.AddRecord({d.Pick(kFirst) + QLatin1Char(' ') + d.Pick(kLast), d.Pick(kCities), DateBetween(d, 38000, 45600),
                     int(1 + d.Below(3)), d.Below(3) == 0, int(d.Below(250)), int(d.Below(5000000)),
                     float(d.Below(31)) / 2.0f});
    return f;
}

Sample Inventory() {
    Sample f("inventory");
    f.AddField(QStringLiteral("Item"), pdb::ftString)
        .AddField(QStringLiteral("Bin"), pdb::ftString)
        .AddField(QStringLiteral("Last count"), pdb::ftDate)
        .AddField(QStringLiteral("Shelf"), pdb::ftByte)
        .AddField(QStringLiteral("Reorder"), pdb::ftBoolean)
        .AddField(QStringLiteral("On hand"), pdb::ftInt)
        .AddField(QStringLiteral("Supplier no"), pdb::ftLong)
        .AddField(QStringLiteral("Unit price"), pdb::ftSingle)
        .AddField(QStringLiteral("Weight kg"), pdb::ftSingle);
    Dice d(11);
    // Two passes over the 18 items make 36 records, the second pass marked as bulk: i = 20 gives
    // item 20 % 18 = 2, "Hinge, brass (bulk)".
    for (qsizetype i = 0; i < kItems.size() * 2; ++i) {
        // A letter from A to F and a two-digit number from 01 to 40: draws of 2 and 6 give "C-07".
        const QString bin = QStringLiteral("%1-%2")
                                .arg(QChar(u'A' + char16_t(d.Below(6))))
                                .arg(d.Below(40) + 1, 2, 10, QLatin1Char('0'));
        // Runs from -5 to 494, so some stocks are negative. It is kept in a variable because the
        // Reorder flag, true below 20, must agree with the On hand value of the same record.
        const int onHand = int(d.Below(500)) - 5;
        f.AddRecord({kItems[i % kItems.size()] + (i >= kItems.size() ? QStringLiteral(" (bulk)") : QString()), bin,
                     DateBetween(d, 45200, 45650), int(d.Below(12)), onHand < 20, onHand, int(100000 + d.Below(900000)),
                     float(d.Below(20000)) / 100.0f, float(d.Below(50000) / 1000.0)});
    }
    return f;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && QLatin1String(argv[1]) == QLatin1String("--small")) {
        const QDir dir(QString::fromLocal8Bit(argv[2]));
        // The folder must already exist, as opening a file does not create it. If the first save
        // fails, the second table is neither built nor written.
        return Customers().Save(dir.filePath(QStringLiteral("customers.pdb"))) &&
                       Inventory().Save(dir.filePath(QStringLiteral("inventory.pdb")))
                   ? 0
                   : 1;
    }
    if (argc == 2)
        return Large().Save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
    std::fprintf(stderr, "usage: qm_make_large_sample <file.pdb> | --small <folder>\n");
    // Exit code 2 means wrong arguments; 1 means a file could not be written.
    return 2;
}
