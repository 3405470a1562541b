// frmImportar: the import window's construction, its preview of the text, and the import with
// its progress, its Cancel and the checks on the two file names.
#include "importui/frmImportar.h"

#include "import/NewDatabase.h"
#include "importui/ExplorerFiles.h"
#include "importui/FieldTypeChoice.h"
#include "pdb/TextForms.h"
#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/CommonDialog.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/FocusRing.h"
#include "platform/widgets/FrameEdges.h"
#include "platform/widgets/MdiWindows.h"
#include "platform/widgets/ToolbarControl.h"
#include "platform/widgets/Twips.h"
#include "platform/widgets/WindowKeys.h"
#include "safefile/TargetRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

namespace {

// Takes a delimited text from its file name to a finished database. LoadPreview reads the source
// into table and fills the grid, the user may change the types in the grid's first row, and
// ImportFile converts the rows with those types and writes the target. The grid and table must
// belong to the same source, which loadedSource records; it is empty after a failed reading. The
// toolbar and the window's keys share one handler. While rows convert, events are handled now and
// then, and cancelRequested carries a click on Cancel to the running conversion.
const QString kAceptar = QStringLiteral("Aceptar");
const QString kVolver = QStringLiteral("Volver");
// Caps the rows shown, not the rows imported; Convert is called on the whole table.
constexpr int kPreviewRows = 100;

using platform::twips::ToPixels;

} // namespace

// UpdateAcceptButton comes after BuildControls because it uses the toolbar and both name boxes.
// The boxes start empty, so "Aceptar" starts disabled. xOpen may be empty; ImportFile tests it
// before the call.
frmImportar::frmImportar(std::function<void(const QString&)> xOpen, QWidget* xParent)
    : QMdiSubWindow(xParent), openDatabase(std::move(xOpen)), dlgArchivo(std::make_unique<platform::CommonDialog>()) {
    platform::SetUpToolWindow(this, QStringLiteral("Import Text to PDB"), QStringLiteral("Convertir"));
    BuildControls();
    UpdateAcceptButton();
}

// Defaulted here, where CommonDialog is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
frmImportar::~frmImportar() = default;

void frmImportar::BuildControls() {
    auto* client = new QWidget(this);
    client->setFixedSize(ToPixels(6780, 4260));

    tlbOpciones = platform::AcceptCloseToolbar(client, 6780, QStringLiteral("Import"));
    connect(tlbOpciones, &platform::ToolbarControl::ButtonClick, this, &frmImportar::tlbOpciones_ButtonClick);

    fraImportar = new QGroupBox(QStringLiteral("File"), client);
    fraImportar->setObjectName(QStringLiteral("fraImportar"));
    fraImportar->setGeometry(ToPixels(60, 420, 6660, 1455));

    // Builds one row and hands its box and button back through the references, which are bound to
    // the members. A row takes 315 and a gap of 60, so the tops are 315 and 690, and the check box
    // follows at 1065.
    auto makeRow = [this](int xTop, const QString& xCaption, const QString& xName, const QString& xButtonName,
                          QLineEdit*& xText, QPushButton*& xButton) {
        auto* label = new QLabel(xCaption, fraImportar);
        label->setGeometry(ToPixels(120, xTop, 780, 315));
        xText = new QLineEdit(fraImportar);
        xText->setObjectName(xName);
        xText->setGeometry(ToPixels(930, xTop, 5220, 315));
        label->setBuddy(xText);
        xButton = new QPushButton(QStringLiteral("..."), fraImportar);
        xButton->setObjectName(xButtonName);
        // "..." says nothing to a screen reader.
        xButton->setAccessibleName(QStringLiteral("Choose the %1 file").arg(xCaption.mid(1).chopped(1).toLower()));
        xButton->setGeometry(ToPixels(6210, xTop, 345, 315));
        connect(xText, &QLineEdit::textChanged, this, &frmImportar::UpdateAcceptButton);
    };
    // The caption loses its first and last characters for the button's spoken name: "&Source:"
    // gives "Choose the source file". A caption therefore needs the leading "&" and the closing
    // colon.
    makeRow(315, QStringLiteral("&Source:"), QStringLiteral("txtArchivoOrigen"), QStringLiteral("cmdSeleccionarOrigen"),
            txtArchivoOrigen, cmdSeleccionarOrigen);
    makeRow(690, QStringLiteral("&Target:"), QStringLiteral("txtArchivoDestino"),
            QStringLiteral("cmdSeleccionarDestino"), txtArchivoDestino, cmdSeleccionarDestino);
    connect(cmdSeleccionarOrigen, &QPushButton::clicked, this, &frmImportar::cmdSeleccionarOrigen_Click);
    connect(cmdSeleccionarDestino, &QPushButton::clicked, this, &frmImportar::cmdSeleccionarDestino_Click);
    // A typed source is read when the user leaves the box; not when the box loses the focus
    // because this window or the main window is closing.
    connect(txtArchivoOrigen, &QLineEdit::editingFinished, this, [this] {
        // closing tells of this window's own close, a hidden top-level window of the main
        // window's. Going on would read the file and could put up a message box in the middle of
        // it.
        if (closing || window()->isHidden())
            return;
        // Leaving the box without a change reads nothing, so types chosen in the grid are kept.
        // After a failed reading loadedSource is empty, and leaving the box tries the same name
        // again.
        if (textforms::TrimSpaces(txtArchivoOrigen->text()) != loadedSource)
            LoadPreview();
    });

    chkNombres = new QCheckBox(QStringLiteral("&First line holds the field names"), fraImportar);
    chkNombres->setObjectName(QStringLiteral("chkNombres"));
    chkNombres->setGeometry(ToPixels(930, 1065, 5220, 315));
    // Set before toggled is connected, so the starting choice sets off no reading.
    chkNombres->setChecked(true);
    // The preview follows the choice at once; an import reads the text as the preview shows it.
    connect(chkNombres, &QCheckBox::toggled, this, [this] {
        if (!textforms::TrimSpaces(txtArchivoOrigen->text()).isEmpty())
            LoadPreview();
    });

    grdVista = new QTableWidget(client);
    grdVista->setObjectName(QStringLiteral("grdVista"));
    grdVista->setGeometry(ToPixels(60, 1935, 6660, 1785));
    grdVista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdVista->setTabKeyNavigation(false); // Tab goes on to the next control
    grdVista->setAccessibleName(QStringLiteral("Preview"));
    platform::ShowFocusOnView(grdVista);
    platform::KeepFrameEdges(grdVista);

    prgImportar = new QProgressBar(client);
    prgImportar->setObjectName(QStringLiteral("prgImportar"));
    prgImportar->setGeometry(ToPixels(60, 3810, 5340, 345));
    prgImportar->setAccessibleName(QStringLiteral("Import progress"));
    cmdCancelar = new QPushButton(QStringLiteral("Cancel"), client);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));
    cmdCancelar->setGeometry(ToPixels(5460, 3810, 1260, 345));
    cmdCancelar->setEnabled(false);
    // The click arrives through processEvents during an import. It only sets the flag; the
    // progress callback passes it on to Convert.
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { cancelRequested = true; });

    setWidget(client);
    setFixedSize(sizeHint());
    auto* keys = new platform::WindowKeys(
        this, [this] { tlbOpciones_ButtonClick(kAceptar); }, [this] { tlbOpciones_ButtonClick(kVolver); });
    keys->Install();
}

// The frame's title bar is known only once the window is in the document area.
bool frmImportar::event(QEvent* xEvent) {
    // The base class goes first, so that sizeHint is asked after the change of parent or style has
    // been taken in.
    const bool handled = QMdiSubWindow::event(xEvent);
    if (xEvent->type() == QEvent::ParentChange || xEvent->type() == QEvent::Polish)
        setFixedSize(sizeHint());
    return handled;
}

// The frame takes the focus from the controls as it closes, before it hides.
void frmImportar::closeEvent(QCloseEvent* xEvent) {
    closing = true;
    QMdiSubWindow::closeEvent(xEvent);
    // A refused close sets the flag back to false, so that leaving the source box reads a new name
    // again.
    closing = xEvent->isAccepted();
}

void frmImportar::tlbOpciones_ButtonClick(const QString& xKey) {
    if (xKey == kAceptar) {
        // The window's keys call this handler too, without a click on the button, so the button's
        // state is tested here.
        if (tlbOpciones->ButtonEnabled(kAceptar))
            ImportFile();
    } else if (xKey == kVolver) {
        close();
    }
}

void frmImportar::cmdSeleccionarOrigen_Click() {
    dlgArchivo->DialogTitle = QStringLiteral("Select the text to import");
    dlgArchivo->Filter =
        QStringLiteral("Tab Delimited (*.txt)|*.txt|Comma Delimited(*.csv)|*.csv|Tab Delimited, any name (*.*)|*.*|"
                       "Comma Delimited, any name (*.*)|*.*");
    dlgArchivo->DefaultExt = QStringLiteral("*.txt");
    dlgArchivo->FileName = txtArchivoOrigen->text();
    // The dialog starts on the file type chosen last. SourceFormat is 0 before the first choice,
    // which is outside 1 to 4, so the first entry is taken.
    dlgArchivo->FilterIndex = SourceFormat >= 1 && SourceFormat <= 4 ? SourceFormat : 1;
    try {
        dlgArchivo->ShowOpen();
    } catch (const platform::RuntimeError&) {
        // Nothing has been stored yet, so the name, the file type and the preview stay as they
        // were.
        return;
    }
    // Stored before LoadPreview, because Delimiter reads it for names that are neither .txt nor
    // .csv.
    SourceFormat = dlgArchivo->FilterIndex;
    txtArchivoOrigen->setText(dlgArchivo->FileName);
    // setText does not emit editingFinished, so the preview has to be loaded here.
    LoadPreview();
}

void frmImportar::cmdSeleccionarDestino_Click() {
    dlgArchivo->DialogTitle = QStringLiteral("Name the new database");
    dlgArchivo->Filter = QStringLiteral("*.pdb");
    dlgArchivo->DefaultExt = QStringLiteral("*.pdb");
    dlgArchivo->FileName = txtArchivoDestino->text();
    dlgArchivo->FilterIndex = 1;
    try {
        dlgArchivo->ShowSave();
    } catch (const platform::RuntimeError&) {
        return;
    }
    // The change of text runs UpdateAcceptButton. Whether the target exists or may be replaced is
    // left to ValidateFiles.
    txtArchivoDestino->setText(dlgArchivo->FileName);
}

// A name of spaces alone counts as empty, in line with ImportFile, which trims both names before
// it uses them.
void frmImportar::UpdateAcceptButton() {
    tlbOpciones->SetButtonEnabled(kAceptar, !textforms::TrimSpaces(txtArchivoOrigen->text()).isEmpty() &&
                                                !textforms::TrimSpaces(txtArchivoDestino->text()).isEmpty());
}

// .txt is tab-delimited and .csv comma-delimited; any other name as chosen in the source dialog.
QChar frmImportar::Delimiter(const QString& xSource) const {
    // The suffix is what follows the last dot, in lower case. "LIST.CSV" is split at commas even
    // when a tab entry was chosen; "list.dat" is split at commas for SourceFormat 2 or 4, and at
    // tabs for 1, 3 or the starting 0.
    const QString suffix = QFileInfo(xSource).suffix().toLower();
    if (suffix == QLatin1StringView("csv"))
        return QLatin1Char(',');
    if (suffix == QLatin1StringView("txt"))
        return QLatin1Char('\t');
    return SourceFormat == 2 || SourceFormat == 4 ? QLatin1Char(',') : QLatin1Char('\t');
}

void frmImportar::Message(const QString& xText, int xIcon) {
    platform::MsgBox(xText, windowTitle(), platform::vbOKOnly, xIcon);
}

bool frmImportar::LoadPreview() {
    const QString source = textforms::TrimSpaces(txtArchivoOrigen->text());
    // Cleared first, together with the grid, so that a failed reading leaves no columns and no
    // source marked as loaded. ValidateFiles then reads the text again.
    loadedSource.clear();
    grdVista->clear();
    grdVista->setRowCount(0);
    grdVista->setColumnCount(0);
    QString error;
    pdb::PdbFields fields;
    const bool read = table.Open(source, error);
    // A new source gets the choice its first line suggests; the user's choice holds after that.
    if (read && source != judgedSource) {
        // Without the blocker, a changed check mark would emit toggled, and its handler would call
        // LoadPreview again inside this call.
        const QSignalBlocker quiet(chkNombres);
        chkNombres->setChecked(table.FirstLineHoldsNames(Delimiter(source)));
        // Kept apart from loadedSource, which is cleared on each reading: toggling the box reloads
        // the same source, and the user's choice must not be judged anew then.
        judgedSource = source;
    }
    if (!read || !table.Read(Delimiter(source), error, chkNombres->isChecked()) || !table.InferFields(fields, error)) {
        // Both texts go in with one arg call, so a "%2" inside the file name is not taken for a
        // place marker.
        Message(QStringLiteral("%1 cannot be imported: %2").arg(source, error), platform::vbExclamation);
        return false;
    }
    loadedSource = source;
    const qsizetype shown = qMin<qsizetype>(table.KeptRows(), kPreviewRows);
    grdVista->setColumnCount(int(table.Width()));
    // Row 0 holds the type lists, so table row r stands in grid row r + 1. With 250 kept rows, 100
    // are shown and the grid has 101 rows.
    grdVista->setRowCount(int(shown) + 1);
    grdVista->setHorizontalHeaderLabels(table.Names());
    QStringList rowLabels{QStringLiteral("Type")};
    for (qsizetype r = 0; r < shown; ++r)
        rowLabels << QString::number(table.LineOf(r));
    grdVista->setVerticalHeaderLabels(rowLabels);
    for (qsizetype c = 0; c < table.Width(); ++c) {
        QComboBox* type = importui::NewFieldTypeChoice();
        type->setObjectName(QStringLiteral("cboTipo%1").arg(c));
        // A drop-down list is told by its value, and on some systems by its description only.
        type->setAccessibleName(QStringLiteral("Type of %1").arg(table.Names()[c]));
        type->setAccessibleDescription(type->accessibleName());
        // The inferred type is looked up by the code stored with each entry, so the order of the
        // list does not matter here.
        type->setCurrentIndex(type->findData(int(fields[size_t(c)].type)));
        grdVista->setCellWidget(0, int(c), type);
        for (qsizetype r = 0; r < shown; ++r)
            grdVista->setItem(int(r) + 1, int(c), new QTableWidgetItem(table.At(r, c).toString()));
    }
    return true;
}

// Reads the types back from the lists in grid row 0, so the user's changes replace the inferred
// types, while the names come from table. The grid must still show the source that table holds.
pdb::PdbFields frmImportar::ChosenFields() const {
    pdb::PdbFields fields;
    for (int c = 0; c < grdVista->columnCount(); ++c) {
        const auto* type = qobject_cast<QComboBox*>(grdVista->cellWidget(0, c));
        fields.push_back({table.Names()[c], quint8(type->currentData().toInt())});
    }
    return fields;
}

// The first check that fails ends the rest. The question about replacing comes last, so the user
// is not asked to give up a file when another check refuses the import.
bool frmImportar::ValidateFiles(const QString& xSource, const QString& xTarget) {
    // Anything else at the name (a folder, a named pipe, a device, a file that cannot be read)
    // is told for what it is when it is read.
    if (!QFileInfo::exists(xSource)) {
        Message(QStringLiteral(u"The source file doesn´t exist"), platform::vbExclamation);
        return false;
    }
    // The text would be lost under the new database, whichever name or link leads to it.
    if (safefile::SameFile(xSource, xTarget)) {
        Message(QStringLiteral("%1 is the text being imported; give the database another name").arg(xTarget),
                platform::vbExclamation);
        return false;
    }
    if (importui::ShownInExplorer(this, xTarget)) {
        Message(importui::ShownInExplorerMessage(xTarget), platform::vbExclamation);
        return false;
    }
    // The source can be typed and accepted by key without leaving the box, and then the grid is
    // empty or shows another file. ChosenFields needs the grid of xSource.
    if (xSource != loadedSource && !LoadPreview())
        return false;
    // A target that does not exist yet needs no question, so the message box is not reached.
    return !QFileInfo::exists(xTarget) ||
           platform::MsgBox(QStringLiteral("The target file already exist, replace it?"), windowTitle(),
                            platform::vbYesNo, platform::vbQuestion) == platform::vbYes;
}

bool frmImportar::ImportFile() {
    const QString source = textforms::TrimSpaces(txtArchivoOrigen->text());
    const QString target = textforms::TrimSpaces(txtArchivoDestino->text());
    if (!ValidateFiles(source, target))
        return false;
    // The fields are taken after ValidateFiles, which may have rebuilt the grid.
    pdb::PdbTable database = pdb::PdbTable::New(ChosenFields());
    cancelRequested = false;
    // A range of 0 to 0 turns a QProgressBar into a busy display, so a table without rows gets a
    // maximum of 1.
    prgImportar->setRange(0, int(qMax<qsizetype>(table.Rows(), 1)));
    prgImportar->setValue(0);
    cmdCancelar->setEnabled(true);
    tlbOpciones->setEnabled(false);
    QString error;
    bool cancelled = false;
    // The window stays live every few hundred rows so that Cancel can be clicked.
    bool done = table.Convert(
        database,
        [this](qsizetype xDone) {
            // The events are handled at multiples of 512, but the flag is returned on every call.
            // A click handled in processEvents therefore makes this same call return false.
            if (xDone % 512 == 0) {
                prgImportar->setValue(int(xDone));
                QApplication::processEvents();
            }
            return !cancelRequested;
        },
        cancelled, error);
    if (done) {
        // The database's lock is held while the new file takes the name, as every writer holds it.
        modDB::ReplacementLock lock;
        // The order of the && matters: Write runs only once the lock is taken, and either failure
        // makes done false. The lock ends with this block, before the database can be opened
        // below.
        done = lock.Take(target, error) && textimport::NewDatabase::Write(database, target, true, error, {source});
    }
    cmdCancelar->setEnabled(false);
    tlbOpciones->setEnabled(true);
    prgImportar->setValue(done ? prgImportar->maximum() : 0);
    // Tested before done, so that the user's own Cancel is not answered with an error message.
    if (cancelled)
        return false;
    if (!done) {
        Message(QStringLiteral("The text was not imported; no file was written.\n%1").arg(error),
                platform::vbExclamation);
        return false;
    }
    const qsizetype records = qsizetype(database.records.size());
    // The count goes in first and the name last, so a percent sign in the name is not taken for a
    // place marker.
    const QString question = (records == 1 ? QStringLiteral("%1 record was imported into %2. Open it now?")
                                           : QStringLiteral("%1 records were imported into %2. Open it now?"))
                                 .arg(records)
                                 .arg(target);
    if (platform::MsgBox(question, windowTitle(), platform::vbYesNo, platform::vbQuestion) == platform::vbYes &&
        openDatabase)
        openDatabase(target);
    // True means the file was made, whether or not the user chose to open it.
    return true;
}
