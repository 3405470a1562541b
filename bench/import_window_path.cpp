// The import window's work without its controls, as one program: the text read, its first line
// judged for names, the types inferred, the records converted with the window's pause for events
// every 512 rows, and the new file written. The import benchmark runs it beside quillmark-pdb.
#include "import/NewDatabase.h"
#include "import/TextTable.h"
#include "pdb/format/PdbTable.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

int Fail(const QString& xError) {
    std::fprintf(stderr, "%s\n", qPrintable(xError));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3)
        return Fail(QStringLiteral("usage: import_window_path SOURCE TARGET"));
    const QString& source = args[1];
    const QString& target = args[2];
    const QChar delimiter =
        QFileInfo(source).suffix().toLower() == QLatin1StringView("csv") ? QLatin1Char(',') : QLatin1Char('\t');
    QString error;
    textimport::TextTable table;
    if (!table.Open(source, error))
        return Fail(error);
    pdb::PdbFields fields;
    const bool names = table.FirstLineHoldsNames(delimiter);
    if (!table.Read(delimiter, error, names) || !table.InferFields(fields, error))
        return Fail(error);
    pdb::PdbTable database = pdb::PdbTable::New(fields);
    bool cancelled = false;
    const bool converted = table.Convert(
        database,
        [](qsizetype xDone) {
            if (xDone % 512 == 0)
                QCoreApplication::processEvents();
            return true;
        },
        cancelled, error);
    if (!converted || !textimport::NewDatabase::Write(database, target, true, error))
        return Fail(error);
    return 0;
}
