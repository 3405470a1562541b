// frmConvertir: the export window's construction, its commands and the checks on the two
// file names; the writing itself is TextExport's.
#include "export/frmConvertir.h"

#include "export/TextExport.h"
#include "pdb/TextForms.h"
#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeError.h"
#include "safefile/TargetRules.h"

#include "platform/CommonDialog.h"
#include "platform/widgets/MdiWindows.h"
#include "platform/widgets/ToolbarControl.h"
#include "platform/widgets/Twips.h"
#include "platform/widgets/WindowKeys.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <system_error>

namespace {

const QString kAceptar = QStringLiteral("Aceptar");
const QString kVolver = QStringLiteral("Volver");

using platform::twips::ToPixels;

// The folder part of a path: up to and including its last separator, empty when none.
QString FolderPart(const QString& xPath) {
#ifdef Q_OS_WIN
    const qsizetype cut = qMax(xPath.lastIndexOf(QLatin1Char('\\')), xPath.lastIndexOf(QLatin1Char('/')));
#else
    const qsizetype cut = xPath.lastIndexOf(QLatin1Char('/'));
#endif
    return cut < 0 ? QString() : xPath.left(cut + 1);
}

} // namespace

frmConvertir::frmConvertir(QWidget* xParent)
    : QMdiSubWindow(xParent), dlgArchivo(std::make_unique<platform::CommonDialog>()) {
    platform::SetUpToolWindow(this, QStringLiteral("PDB Convertion to CSV Format"), QStringLiteral("Convertir"));
    BuildControls();
    UpdateAcceptButton();
}

frmConvertir::~frmConvertir() = default;

void frmConvertir::BuildControls() {
    // The client area of a window with a fixed dialog border, in twips; the rows are a
    // little taller than the classic 285 twips so that the system font fits.
    auto* client = new QWidget(this);
    client->setFixedSize(ToPixels(4740, 1560));

    tlbOpciones = platform::AcceptCloseToolbar(client, 4740, QStringLiteral("Sort"));
    connect(tlbOpciones, &platform::ToolbarControl::ButtonClick, this, &frmConvertir::tlbOpciones_ButtonClick);

    fraConvertir = new QGroupBox(QStringLiteral("File"), client);
    fraConvertir->setObjectName(QStringLiteral("fraConvertir"));
    fraConvertir->setGeometry(ToPixels(60, 420, 4620, 1080));

    auto makeRow = [this](int xTop, const QString& xCaption, const QString& xName, const QString& xButtonName,
                          QLabel*& xLabel, QLineEdit*& xText, QPushButton*& xButton) {
        xLabel = new QLabel(xCaption, fraConvertir);
        xLabel->setGeometry(ToPixels(120, xTop, 780, 315));
        xText = new QLineEdit(fraConvertir);
        xText->setObjectName(xName);
        xText->setGeometry(ToPixels(930, xTop, 3180, 315));
        xButton = new QPushButton(QStringLiteral("..."), fraConvertir);
        xButton->setObjectName(xButtonName);
        xButton->setGeometry(ToPixels(4170, xTop, 345, 315));
        xLabel->setBuddy(xText);
        // "..." says nothing to a screen reader.
        xButton->setAccessibleName(QStringLiteral("Choose the %1 file").arg(xCaption.mid(1).chopped(1).toLower()));
        connect(xText, &QLineEdit::textChanged, this, &frmConvertir::UpdateAcceptButton);
    };
    makeRow(315, QStringLiteral("&Source:"), QStringLiteral("txtArchivoOrigen"), QStringLiteral("cmdSeleccionarOrigen"),
            Label1, txtArchivoOrigen, cmdSeleccionarOrigen);
    makeRow(690, QStringLiteral("&Target:"), QStringLiteral("txtArchivoDestino"),
            QStringLiteral("cmdSeleccionarDestino"), Label2, txtArchivoDestino, cmdSeleccionarDestino);
    connect(cmdSeleccionarOrigen, &QPushButton::clicked, this, &frmConvertir::cmdSeleccionarOrigen_Click);
    connect(cmdSeleccionarDestino, &QPushButton::clicked, this, &frmConvertir::cmdSeleccionarDestino_Click);

    setWidget(client);
    setFixedSize(sizeHint());
    auto* keys = new platform::WindowKeys(
        this, [this] { tlbOpciones_ButtonClick(kAceptar); }, [this] { tlbOpciones_ButtonClick(kVolver); });
    keys->Install();
}

// The frame's title bar is known only once the window is in the document area.
bool frmConvertir::event(QEvent* xEvent) {
    const bool handled = QMdiSubWindow::event(xEvent);
    if (xEvent->type() == QEvent::ParentChange || xEvent->type() == QEvent::Polish)
        setFixedSize(sizeHint());
    return handled;
}

void frmConvertir::tlbOpciones_ButtonClick(const QString& xKey) {
    if (xKey == kAceptar) {
        if (tlbOpciones->ButtonEnabled(kAceptar))
            ConvertFile();
    } else if (xKey == kVolver) {
        Volver();
    }
}

void frmConvertir::Parametros(const QString& xSource) {
    txtArchivoOrigen->setText(xSource);
}

void frmConvertir::cmdSeleccionarOrigen_Click() {
    dlgArchivo->DialogTitle = QStringLiteral("Select PDB to be converted");
    dlgArchivo->Filter = QStringLiteral("*.pdb");
    dlgArchivo->DefaultExt = QStringLiteral("*.pdb");
    dlgArchivo->FileName = txtArchivoOrigen->text();
    dlgArchivo->FilterIndex = 1;
    try {
        dlgArchivo->ShowOpen();
    } catch (const platform::RuntimeError&) {
        return; // cancelled: nothing changes
    }
    txtArchivoOrigen->setText(dlgArchivo->FileName);
}

void frmConvertir::cmdSeleccionarDestino_Click() {
    dlgArchivo->DialogTitle.clear();
    dlgArchivo->DefaultExt = QStringLiteral("*.txt");
    dlgArchivo->Filter = QStringLiteral("Tab Delimited (*.txt)|*.txt|Comma Delimited(*.csv)|*.csv");
    dlgArchivo->FileName = txtArchivoDestino->text();
    // Offer the type chosen last time first.
    dlgArchivo->FilterIndex = (TargetFormat == 1 || TargetFormat == 2) ? TargetFormat : 1;
    try {
        dlgArchivo->ShowSave();
    } catch (const platform::RuntimeError&) {
        return;
    }
    txtArchivoDestino->setText(dlgArchivo->FileName);
    // The name's extension says the format (a ".csv" typed while "Tab Delimited" is shown is a
    // comma file); a name with neither extension takes the type chosen.
    const QString chosen = dlgArchivo->FileName;
    if (chosen.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        TargetFormat = 2;
    else if (chosen.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
        TargetFormat = 1;
    else
        TargetFormat = quint8(qBound(0, dlgArchivo->FilterIndex, 255));
}

void frmConvertir::UpdateAcceptButton() {
    tlbOpciones->SetButtonEnabled(kAceptar, !textforms::TrimSpaces(txtArchivoOrigen->text()).isEmpty() &&
                                                !textforms::TrimSpaces(txtArchivoDestino->text()).isEmpty());
}

void frmConvertir::ConvertFile() {
    if (!ValidateFiles())
        return;
    // The source as picked (checked to exist above): the access layer opens exactly that file,
    // never another spelling of it beside it.
    const QString source = textforms::TrimSpaces(txtArchivoOrigen->text());
    const QString target = textforms::TrimSpaces(txtArchivoDestino->text());
    const bool done = ExportToText(source, target);
    platform::MsgBox(done ? QStringLiteral("The convertion was sucessfull")
                          : QStringLiteral(u"The PDB file couldn´t be converted"),
                     windowTitle(), platform::vbOKOnly, platform::vbExclamation);
}

bool frmConvertir::ValidateFiles() {
    const QString source = textforms::TrimSpaces(txtArchivoOrigen->text());
    const QString target = textforms::TrimSpaces(txtArchivoDestino->text());
    if (source.isEmpty()) {
        platform::MsgBox(QStringLiteral("Invalid Source file name"), windowTitle(), platform::vbOKOnly,
                         platform::vbExclamation);
        return false;
    }
    if (target.isEmpty()) {
        platform::MsgBox(QStringLiteral("Invalid Target file name"), windowTitle(), platform::vbOKOnly,
                         platform::vbExclamation);
        return false;
    }
    // Anything else at the name (a folder, a named pipe, a device) is told for what it is by the
    // export, which does not open it as a database.
    if (!QFileInfo::exists(source)) {
        platform::MsgBox(QStringLiteral(u"The source file doesn´t exist"), QStringLiteral("Quillmark"),
                         platform::vbOKOnly, platform::vbNoIcon);
        return false;
    }
    // Refused before the question about replacing it; the export checks again against the file
    // it actually opens.
    if (safefile::SameFile(source, target)) {
        platform::MsgBox(TextExport::SameFileReason(target), windowTitle(), platform::vbOKOnly,
                         platform::vbExclamation);
        return false;
    }
    // A folder, a named pipe, a device or a read-only file at the name is not replaced.
    if (const QString why = TextExport::TargetRefusal(target); !why.isEmpty()) {
        platform::MsgBox(
            QStringLiteral("The file %1 could not be written: %2").arg(QDir::toNativeSeparators(target), why),
            windowTitle(), platform::vbOKOnly, platform::vbExclamation);
        return false;
    }
    // A link stands there even when it leads nowhere; the export replaces the link itself.
    if ((QFileInfo(target).isFile() || QFileInfo(target).isSymLink()) &&
        platform::MsgBox(QStringLiteral("The target file already exist, replace it?"), windowTitle(), platform::vbYesNo,
                         platform::vbQuestion) != platform::vbYes)
        return false;

    const QString folder = FolderPart(target);
    if (folder.isEmpty() || QFileInfo(folder).isDir())
        return true;
    const QString question = QStringLiteral("The Folder ") + QDir::toNativeSeparators(folder) +
                             QStringLiteral(" not exist.\r\nDo you want to create this Folder?");
    if (platform::MsgBox(question, windowTitle(), platform::vbYesNo, platform::vbQuestion) != platform::vbYes)
        return false;
    return CreateFolder(folder);
}

// Creates one folder level; a failure is told with the folder and the system's reason.
bool frmConvertir::CreateFolder(const QString& xFolder) {
#ifdef Q_OS_WIN
    const std::filesystem::path path(xFolder.toStdWString());
#else
    const std::filesystem::path path(QFile::encodeName(xFolder).toStdString());
#endif
    std::error_code error;
    if (std::filesystem::create_directory(path, error) || (!error && QFileInfo(xFolder).isDir()))
        return true;
    const QString reason = error ? QString::fromLocal8Bit(error.message()) : QStringLiteral("unknown error");
    platform::MsgBox(
        QStringLiteral("The Folder %1 could not be created: %2").arg(QDir::toNativeSeparators(xFolder), reason),
        windowTitle(), platform::vbOKOnly, platform::vbExclamation);
    return false;
}

bool frmConvertir::ExportToText(const QString& xPDB, const QString& xTarget) {
    const QString delimiter = TextExport::DelimiterFor(TargetFormat, xTarget);
    return TextExport::ExportToText(xPDB, xTarget, delimiter, windowTitle()).ok;
}

void frmConvertir::Volver() {
    try {
        modDB::CloseDatabase();
    } catch (const platform::RuntimeError& e) {
        platform::MsgBox(e.description, windowTitle(), platform::vbOKOnly, platform::vbExclamation);
    }
    close();
}
