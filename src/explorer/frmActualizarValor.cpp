// The update value dialog: its controls, the field information shown on load, and the write
// of the new value through the access layer.
#include "explorer/frmActualizarValor.h"

#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/DialogKeys.h"
#include "platform/widgets/ToolbarControl.h"
#include "platform/widgets/Twips.h"

#include <QAction>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>

using platform::twips::ToPixels;

namespace {

QString TrimSpaces(const QString& xText) {
    qsizetype begin = 0, end = xText.size();
    while (begin < end && xText.at(begin) == u' ')
        ++begin;
    while (end > begin && xText.at(end - 1) == u' ')
        --end;
    return xText.mid(begin, end - begin);
}

} // namespace

frmActualizarValor::frmActualizarValor(QWidget* xParent) : QDialog(xParent) {
    setObjectName(QStringLiteral("frmActualizarValor"));
    setWindowTitle(QStringLiteral("Update value"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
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
    txtValorNuevo->setGeometry(ToPixels(840, 1110, 3180, 315));
    Label2->setBuddy(txtValorNuevo);

    // The window sees Enter and Escape before its controls do.
    auto* keys = new platform::DialogKeys(this, [this](bool xEnter) {
        ButtonClick(xEnter ? QStringLiteral("Aceptar") : QStringLiteral("Cancelar"));
    });
    keys->Install();
}

void frmActualizarValor::Parametros(const QString& xPDB, qint32 xRecordID, qint32 xNroCampo,
                                    const QString& xValor) {
    pdb_ = xPDB;
    nroCampo_ = xNroCampo;
    ShowFieldInfo();
    lblValorAnterior->setText(xValor);
    txtValorNuevo->setText(TrimSpaces(xValor));
    txtValorNuevo->selectAll();
    txtValorNuevo->setFocus();
    recordID_ = xRecordID;
}

void frmActualizarValor::ShowFieldInfo() {
    newRecordID_ = -1;
    if (!modDB::OpenDatabase(pdb_))
        return;
    try {
        lblTipo->setText(modDB::FieldTypeName(nroCampo_));
        lblTipo->adjustSize();
        fraValores->setTitle(modDB::FieldName(nroCampo_));
    } catch (const platform::RuntimeError&) {
        // A field index the table does not have: the placeholders stay.
    }
    try {
        modDB::CloseDatabase();
    } catch (const platform::RuntimeError&) {
        // Nothing was changed through this handle, so there is nothing to lose.
    }
}

void frmActualizarValor::ButtonClick(const QString& xKey) {
    if (xKey == u"Aceptar") {
        ApplyNewValue();
        close();
    } else if (xKey == u"Cancelar") {
        close();
    }
}

void frmActualizarValor::ApplyNewValue() {
    if (!modDB::OpenDatabase(pdb_)) {
        platform::MsgBox(QStringLiteral("The file selected isn\u00B4t a PDB"), windowTitle(), platform::vbOKOnly,
                         platform::vbExclamation);
        return;
    }
    const QString value = txtValorNuevo->text();
    qint32 written = -1;
    try {
        written = modDB::WriteFieldValue(recordID_, nroCampo_, value);
    } catch (const platform::RuntimeError&) {
        written = -1;
    }
    // The value reaches the file only when the database is closed: a failure there is a failed
    // update too, and the caller must not show a value the file does not hold.
    try {
        modDB::CloseDatabase();
    } catch (const platform::RuntimeError&) {
        written = -1;
    }
    if (written == -1) {
        ShowUpdateFailure();
        return;
    }
    newRecordID_ = written;
    newValue_ = value;
}

void frmActualizarValor::ShowUpdateFailure() {
    platform::MsgBox(QStringLiteral("The record can\u00B4t be updated.") + QStringLiteral("\r\n") +
                         QStringLiteral("Please, check the value assigned."),
                     windowTitle(), platform::vbOKOnly, platform::vbExclamation);
}
