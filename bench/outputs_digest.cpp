// outputs_digest: hashes of everything the program shows or writes for a set of database files,
// so a change meant only for speed can be checked to change no byte: the record lines and
// field-names lines, both exports (in process and through quillmark-pdb), and the explorer's
// grid cells, row data and status bar after open, add, delete, modify, sort, find and grid sorts.
//   outputs_digest LOCALE FILE.pdb...      one line "what sha256" per output
#include "explorer/frmActualizarValor.h"
#include "explorer/frmBuscarRegistro.h"
#include "explorer/frmMantenimiento.h"
#include "explorer/frmOrdenar.h"
#include "export/TextExport.h"
#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/widgets/GridControl.h"
#include "platform/widgets/StatusBarControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Stands in for the user: answers Yes to a yes/no question and OK to other boxes, without waiting,
// and keeps text and title so that messages count as output too.
class YesBox : public platform::IMessageBox {
public:
    int Show(const QString& xText, const QString& xTitle, int xButtons, int) override {
        shown += xText + QLatin1Char('|') + xTitle + QLatin1Char('\n');
        return xButtons == platform::vbYesNo ? platform::vbYes : platform::vbOK;
    }
    QString shown;
};

// Shared by the whole run. Messages pile up here until GridState takes them, so one shown between
// two states belongs to the later digest.
YesBox gBox;
QString gLocale;
QString gFile;

// Keeps the first 24 hex digits of the hash, 96 of its 256 bits, after the locale, the file name
// and the output's name.
void Print(const QString& xWhat, const QByteArray& xBytes) {
    const QByteArray hash = QCryptographicHash::hash(xBytes, QCryptographicHash::Sha256).toHex().left(24);
    std::printf("%s %s %s %s\n", qPrintable(gLocale), qPrintable(QFileInfo(gFile).fileName()), qPrintable(xWhat),
                hash.constData());
}

QByteArray FileBytes(const QString& xPath) {
    QFile f(xPath);
    // The marker keeps a file that cannot be opened apart from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Takes the path without its .pdb ending and opens the database anew for each delimiter, so both
// passes read from the start.
void RecordLines(const QString& xBase) {
    for (const QString& delimiter : {QStringLiteral("\t"), QStringLiteral(",")}) {
        const QString tag = delimiter == QLatin1String(",") ? QStringLiteral("comma") : QStringLiteral("tab");
        if (!modDB::OpenDatabase(xBase)) {
            // A failed open still prints a line, so two runs stay comparable line by line.
            Print(QStringLiteral("lines-") + tag, "<does not open>");
            continue;
        }
        QByteArray all = modDB::FieldNamesLine(delimiter).toUtf8() + '\n';
        for (int i = 0; i < modDB::FieldCount(); ++i)
            all += modDB::FieldTypeName(i).toUtf8() + '|' + modDB::FieldName(i).toUtf8() + '|'
                   + QByteArray::number(modDB::FieldAlignment(i)) + '\n';
        // The count goes in ahead of the lines, so a change in it shows even when the lines read
        // stay the same.
        all += QByteArray::number(modDB::RecordCount()) + '\n';
        qint16 first = -1;
        QString line;
        qint32 id;
        // A return of -1 ends the records; other returns are hashed as the id in front of the
        // line's text.
        while ((id = modDB::ReadRecordLine(first, line, delimiter)) != -1)
            all += QByteArray::number(id) + ' ' + line.toUtf8() + '\n';
        modDB::CloseDatabase();
        Print(QStringLiteral("lines-") + tag, all);
    }
}

// Hashes the in-process export together with its result flag and record count, then the tool's
// file and, separately, its messages and exit code. The two targets have different names, so
// neither export overwrites the other.
void Exports(const QString& xBase, const QString& xDir) {
    for (const QString& delimiter : {QStringLiteral("\t"), QStringLiteral(",")}) {
        const QString tag = delimiter == QLatin1String(",") ? QStringLiteral("comma") : QStringLiteral("tab");
        const QString target = xDir + QStringLiteral("/export-") + tag + QStringLiteral(".txt");
        const TextExport::ExportResult r = TextExport::ExportToText(xBase, target, delimiter, QStringLiteral("T"));
        Print(QStringLiteral("export-") + tag,
              FileBytes(target) + "|" + QByteArray::number(r.ok) + "|" + QByteArray::number(r.records));
#ifdef QM_PDB_TOOL
        const QString cli = xDir + QStringLiteral("/cli-") + tag + QStringLiteral(".txt");
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // QLocale::setDefault reaches only this process, so the child gets its locale through
        // LC_ALL, which outranks LANG and the other LC_ variables; de_DE becomes de_DE.UTF-8.
        env.insert(QStringLiteral("LC_ALL"), gLocale + QStringLiteral(".UTF-8"));
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(QM_PDB_TOOL), {QStringLiteral("export"), xBase + QStringLiteral(".pdb"), cli,
                                                  QStringLiteral("--delimiter"), tag, QStringLiteral("--force")});
        // -1 means no time limit, so a long export is not cut short.
        tool.waitForFinished(-1);
        Print(QStringLiteral("cli-export-") + tag, FileBytes(cli));
        // The temporary directory has a new name on each run; it is replaced by DIR below, or
        // messages quoting a path would never hash alike twice.
        QByteArray messages = tool.readAllStandardOutput() + "|" + tool.readAllStandardError();
        Print(QStringLiteral("cli-export-") + tag + QStringLiteral("-messages"),
              messages.replace(xDir.toUtf8(), "DIR") + "|" + QByteArray::number(tool.exitCode()));
#endif
    }
}

// Everything the records grid and the status bar show, with the row data.
QByteArray GridState(const frmMantenimiento& xWindow) {
    const platform::GridControl* g = xWindow.grdPDB;
    QByteArray all;
    // Current cell, selection and scroll column count as output too, so a change that only moves
    // the selection alters the digest.
    all += QByteArray::number(g->Rows()) + ' ' + QByteArray::number(g->Cols()) + ' '
           + QByteArray::number(g->FixedRows()) + ' ' + QByteArray::number(g->Row()) + ' '
           + QByteArray::number(g->Col()) + ' ' + QByteArray::number(g->RowSel()) + ' '
           + QByteArray::number(g->ColSel()) + ' ' + QByteArray::number(g->LeftCol()) + '\n';
    for (int c = 0; c < g->Cols(); ++c)
        all += QByteArray::number(g->ColWidth(c)) + ',' + QByteArray::number(g->ColAlignment(c)) + ' ';
    all += '\n';
    for (int r = 0; r < g->Rows(); ++r) {
        all += QByteArray::number(g->RowData(r));
        for (int c = 0; c < g->Cols(); ++c)
            all += '\t' + g->TextMatrix(r, c).toUtf8();
        all += '\n';
    }
    const platform::GridControl* s = xWindow.grdCampos;
    for (int r = 0; r < s->Rows(); ++r)
        all += s->TextMatrix(r, 0).toUtf8() + '|' + s->TextMatrix(r, 1).toUtf8() + '\n';
    all += xWindow.sbarEstado->PanelText(QStringLiteral("Registro")).toUtf8() + '|'
           + xWindow.sbarEstado->PanelText(QStringLiteral("Total")).toUtf8() + '|' + xWindow.windowTitle().toUtf8()
           + '\n' + gBox.shown.toUtf8();
    // Emptied once hashed, so the next state holds only messages shown after this one. Calling
    // GridState twice in a row can therefore give different bytes.
    gBox.shown.clear();
    return all;
}

// The driver must be queued before the click: a modal dialog runs its own event loop inside the
// click, and the timer fires there with the dialog active. If no dialog opens, the driver runs in
// processEvents below and may get null, which the drivers' qobject_cast turns into doing nothing.
void Command(frmMantenimiento& xWindow, const QString& xKey, const std::function<void(QWidget*)>& xDriver = {}) {
    if (xDriver)
        QTimer::singleShot(0, [xDriver] { xDriver(QApplication::activeModalWidget()); });
    xWindow.tlbOpciones_ButtonClick(xKey);
    QCoreApplication::processEvents();
}

// Runs one fixed script on one window. Each step starts from the rows, order and selection the
// last one left, so adding or moving a step changes the digests after it.
void Explorer(const QString& xPath) {
    frmMantenimiento w;
    w.resize(1000, 700);
    w.show();
    w.OpenPDB(xPath);
    QCoreApplication::processEvents();
    Print(QStringLiteral("grid-open"), GridState(w));
    // Without columns there are no cells to edit, sort or find, so only grid-open is printed.
    const int cols = w.grdPDB->Cols();
    if (cols == 0)
        return;
    Command(w, QStringLiteral("Agregar"));
    Print(QStringLiteral("grid-add"), GridState(w));
    // Picks the middle record, and never row 0, which holds the field names: 11 rows give (11 - 1)
    // / 2 = 5, while 2 rows give 0, raised to 1.
    w.grdPDB->SetRow(qMax(1, (w.grdPDB->Rows() - 1) / 2));
    Command(w, QStringLiteral("Eliminar"));
    Print(QStringLiteral("grid-delete"), GridState(w));
    for (int c = 0; c < cols; ++c) {
        w.grdPDB->SetRow(qMin(3, w.grdPDB->Rows() - 1));
        w.grdPDB->SetCol(c);
        // Other columns take the text of row 2, which is already in the form the grid shows for
        // that field; column 0 takes a fixed text.
        const QString value = c == 0 ? QStringLiteral("Changed value") : w.grdPDB->TextMatrix(2, c);
        Command(w, QStringLiteral("Modificar"), [value](QWidget* xDialog) {
            if (auto* d = qobject_cast<frmActualizarValor*>(xDialog)) {
                d->txtValorNuevo->setText(value);
                d->ButtonClick(QStringLiteral("Aceptar"));
            }
        });
        Print(QStringLiteral("grid-modify-%1").arg(c), GridState(w));
    }
    // Second column first, then the first one; with a single column both entries name it, and a
    // name no longer in the list is skipped below.
    const QStringList sortBy = {w.grdPDB->TextMatrix(0, qMin(1, cols - 1)), w.grdPDB->TextMatrix(0, 0)};
    Command(w, QStringLiteral("Ordenar"), [sortBy](QWidget* xDialog) {
        auto* d = qobject_cast<frmOrdenar*>(xDialog);
        if (!d)
            return;
        for (const QString& name : sortBy) {
            const auto found = d->lstDisponibles->findItems(name, Qt::MatchExactly);
            if (found.isEmpty())
                continue;
            d->lstDisponibles->setCurrentItem(found.first());
            d->cmdAgregar->click();
        }
        d->ButtonClick(QStringLiteral("Ordenar"));
    });
    Print(QStringLiteral("grid-sort"), GridState(w));
    for (int c = 0; c < cols; ++c) {
        // The text comes from row 5, or the last row of a shorter grid. It is searched in full
        // with both boxes ticked, then by its first two characters with both clear: Madrid, then
        // Ma.
        const QString wanted = w.grdPDB->TextMatrix(qMin(5, w.grdPDB->Rows() - 1), c);
        for (bool whole : {true, false}) {
            Command(w, QStringLiteral("Buscar"), [c, wanted, whole](QWidget* xDialog) {
                auto* d = qobject_cast<frmBuscarRegistro*>(xDialog);
                if (!d)
                    return;
                d->Cmb_Columnas->setCurrentIndex(c);
                d->Txt_Valor->setText(whole ? wanted : wanted.left(2));
                d->Chk_Completa->setChecked(whole);
                d->Chk_MayMin->setChecked(whole);
                d->ButtonClick(QStringLiteral("Buscar"));
                // A dialog still open after the search is dismissed, or its event loop would keep
                // Command from returning.
                if (d->isVisible())
                    d->reject();
            });
            Print(QStringLiteral("grid-find-%1-%2").arg(c).arg(whole), GridState(w));
        }
    }
    for (int c = 0; c < cols; ++c)
        for (int kind : {platform::flexSortGenericAscending, platform::flexSortNumericAscending,
                         platform::flexSortStringAscending}) {
            // Sort is given only a kind, so the column is made current first. The sorts follow one
            // another without a reset, each starting from the order the last one left.
            w.grdPDB->SetCol(c);
            w.grdPDB->Sort(kind);
            Print(QStringLiteral("grid-gridsort-%1-%2").arg(c).arg(kind), GridState(w));
        }
}

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is built, since that is when Qt picks its platform plugin; a value
    // already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: outputs_digest LOCALE FILE.pdb...\n");
        return 2;
    }
    gLocale = args[0];
    // Set before any database or window is opened, so default-built QLocale objects follow the
    // argument and not the machine's settings.
    QLocale::setDefault(QLocale(gLocale));
    platform::App().messageBox = &gBox;
    for (const QString& source : args.mid(1)) {
        gFile = source;
        QTemporaryDir dir;
        // Work is done on a copy because the explorer steps edit records; the directory and its
        // contents go at the end of each round.
        const QString copy = dir.filePath(QFileInfo(source).fileName());
        QFile::copy(source, copy);
        // QFile::copy carries the source's permissions over, so a read-only source would give a
        // copy that cannot be edited.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        // chopped(4) drops the .pdb ending, so data.pdb becomes data. The explorer runs last
        // because it edits the copy, and the lines and exports must be hashed from the untouched
        // content.
        RecordLines(copy.chopped(4));
        Exports(copy.chopped(4), dir.path());
        Explorer(copy);
    }
    return 0;
}
