// The update value dialog: its controls, the field information shown on load, and the write
// of the new value through the access layer.
#include "explorer/frmActualizarValor.h"

#include "explorer/ExplorerMessages.h"
#include "pdb/DbSession.h"
#include "pdb/TextForms.h"
#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/DialogKeys.h"
#include "platform/widgets/ToolbarControl.h"
#include "platform/widgets/Twips.h"

#include <QAction>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QTimer>

using platform::twips::ToPixels;

frmActualizarValor::frmActualizarValor(QWidget* xParent) : QDialog(xParent) {
    setObjectName(QStringLiteral("frmActualizarValor"));
    setWindowTitle(QStringLiteral("Update value"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setFixedSize(ToPixels(4290, 2070));
    BuildControls();
}

void frmActualizarValor::BuildControls() {
    tlbOpciones = new platform::ToolbarControl(this);
    tlbOpciones->setObjectName(QStringLiteral("tlbOpciones"));
    tlbOpciones->setGeometry(ToPixels(0, 0, 4290, 420));
    tlbOpciones->AddButton(QStringLiteral("Aceptar"), QStringLiteral("Confirm"), QStringLiteral("Aceptar"));
    tlbOpciones->AddButton(QStringLiteral("Cancelar"), QStringLiteral("Cancel"), QStringLiteral("Cancelar"));
    connect(tlbOpciones, &platform::ToolbarControl::ButtonClick, this, &frmActualizarValor::ButtonClick);

    fraValores = new QGroupBox(QStringLiteral("Values"), this);
    fraValores->setObjectName(QStringLiteral("fraValores"));
    fraValores->setGeometry(ToPixels(60, 450, 4170, 1560));

    const auto makeLabel = [this](const char16_t* xName, const QString& xText, QRect xPlace) {
        auto* label = new QLabel(xText, fraValores);
        label->setObjectName(QString::fromUtf16(xName));
        label->setGeometry(xPlace);
        return label;
    };
    Label4 = makeLabel(u"Label4", QStringLiteral("Type:"), ToPixels(120, 330, 660, 285));
    lblTipo = makeLabel(u"lblTipo", QStringLiteral("[Tipo Campo]"), ToPixels(840, 330, 3180, 285));
    Label1 = makeLabel(u"Label1", QStringLiteral("Last:"), ToPixels(120, 720, 660, 285));
    lblValorAnterior = makeLabel(u"lblValorAnterior", QString(), ToPixels(840, 705, 3180, 315));
    lblValorAnterior->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblValorAnterior->setTextFormat(Qt::PlainText);
    Label2 = makeLabel(u"Label2", QStringLiteral("New:"), ToPixels(120, 1140, 660, 285));

    txtValorNuevo = new QLineEdit(fraValores);
    txtValorNuevo->setObjectName(QStringLiteral("txtValorNuevo"));
    // Room for the longest text a String field holds; the record's size limit is the engine's to tell.
    txtValorNuevo->setMaxLength(65535);
    txtValorNuevo->setGeometry(ToPixels(840, 1110, 3180, 315));
    Label2->setBuddy(txtValorNuevo);

    // The window sees Enter and Escape before its controls do.
    auto* keys = new platform::DialogKeys(
        this, [this](bool xEnter) { ButtonClick(xEnter ? QStringLiteral("Aceptar") : QStringLiteral("Cancelar")); });
    keys->Install();
}

void frmActualizarValor::Parametros(const QString& xPDB, qint32 xRecordID, qint32 xNroCampo, const QString& xValor) {
    pdb_ = xPDB;
    nroCampo_ = xNroCampo;
    ShowFieldInfo();
    lblValorAnterior->setText(xValor);
    txtValorNuevo->setText(textforms::TrimSpaces(xValor));
    txtValorNuevo->selectAll();
    txtValorNuevo->setFocus();
    recordID_ = xRecordID;
}

void frmActualizarValor::ShowFieldInfo() {
    newRecordID_ = -1;
    modDB::DbSession session(pdb_);
    if (!session.IsOpen())
        return;
    try {
        typeName_ = modDB::FieldTypeName(nroCampo_);
        lblTipo->setText(typeName_);
        lblTipo->adjustSize();
        fraValores->setTitle(modDB::FieldName(nroCampo_));
    } catch (const platform::RuntimeError&) {
        // A field index the table does not have: the labels keep their first texts.
    }
}

void frmActualizarValor::ButtonClick(const QString& xKey) {
    if (xKey == u"Aceptar") {
        // A value that does not convert leaves the dialog open on the typed text, to be mended.
        if (ApplyNewValue()) {
            close();
        } else {
            txtValorNuevo->selectAll();
            txtValorNuevo->setFocus();
        }
    } else if (xKey == u"Cancelar") {
        close();
    }
}

bool frmActualizarValor::ApplyNewValue() {
    modDB::DbSession session;
    if (!session.Open(pdb_)) {
        // A file that is gone is told apart from one that is not a database.
        const bool exists = QFileInfo(pdb_).isFile() || QFileInfo(pdb_ + QStringLiteral(".pdb")).isFile();
        platform::MsgBox(exists ? QStringLiteral("The file selected isn\u00B4t a PDB")
                                : explorer::NoRegularFileMessage(pdb_),
                         windowTitle(), platform::vbOKOnly, platform::vbExclamation);
        return true;
    }
    QString stored;
    QString failure;
    const qint32 written = WriteValue(session, stored, failure);
    if (recordGone_) {
        platform::MsgBox(explorer::kRecordNotInFile, windowTitle(), platform::vbOKOnly, platform::vbExclamation);
        return true;
    }
    if (written == -1) {
        ShowUpdateFailure(failure);
        return !failure.isEmpty();
    }
    newRecordID_ = written;
    newValue_ = stored;
    return true;
}

// Writes the typed text into the database xSession opened and commits it. Returns the record's
// identifier, with the value as stored in xStored, or -1 with what happened to the file in
// xFailure (empty when the value was at fault).
qint32 frmActualizarValor::WriteValue(modDB::DbSession& xSession, QString& xStored, QString& xFailure) {
    qint32 written = -1;
    try {
        recordGone_ = modDB::RecordExists(recordID_) == modDB::False;
        if (!recordGone_) {
            written = modDB::WriteFieldValue(recordID_, nroCampo_, txtValorNuevo->text());
            if (written == -1)
                xFailure = modDB::WriteFailure();
            else
                xStored = modDB::FieldText(written, nroCampo_);
        }
    } catch (const platform::RuntimeError& error) {
        xSession.Release(); // nothing of a failed write reaches the file
        xFailure = error.description;
        return -1;
    }
    // The value reaches the file only when the database is closed: a failure there is a failed
    // update too, and the caller must not show a value the file does not hold.
    try {
        xSession.Commit();
    } catch (const platform::RuntimeError& error) {
        written = -1;
        xFailure = error.description;
    }
    return written;
}

void frmActualizarValor::ShowUpdateFailure(const QString& xFailure) {
    QString text = xFailure;
    if (text.isEmpty()) {
        text = QStringLiteral("The record can\u00B4t be updated.") + QStringLiteral("\r\n") +
               QStringLiteral("Please, check the value assigned.");
        if (const QString holds = explorer::WhatTypeHolds(typeName_); !holds.isEmpty())
            text += QStringLiteral("\r\n") + holds;
    }
    platform::MsgBox(text, windowTitle(), platform::vbOKOnly, platform::vbExclamation);
}
