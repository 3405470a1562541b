// Prints the MIME type that Qt's MIME database gives each file named on the command line, one
// line each, for the install test: what Qt programs and file dialogs see of an installed tree.
#include <QCoreApplication>
#include <QMimeDatabase>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QMimeDatabase database;
    QTextStream out(stdout);
    const QStringList files = QCoreApplication::arguments().mid(1);
    for (const QString& file : files)
        out << database.mimeTypeForFile(file).name() << '\n';
    return 0;
}
