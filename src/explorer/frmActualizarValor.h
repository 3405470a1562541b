// frmActualizarValor: the update value dialog. It shows one field value of one record, writes
// the new text the user types into the file and hands back what it wrote.
#pragma once

#include <QDialog>
#include <QString>
#include <QtGlobal>

class QGroupBox;
class QLabel;
class QLineEdit;

namespace platform {
class ToolbarControl;
}

namespace modDB {
class DbSession;
}

class frmActualizarValor : public QDialog {
    Q_OBJECT
public:
    explicit frmActualizarValor(QWidget* xParent = nullptr);

    // The file (without ".pdb"), the record, the field index and the value shown for it.
    void Parametros(const QString& xPDB, qint32 xRecordID, qint32 xNroCampo, const QString& xValor);

    // The results, readable after the dialog has closed: -1 and empty unless a write succeeded.
    qint32 NewRecordID() const { return newRecordID_; }
    QString NewValue() const { return newValue_; }
    // True when "Aceptar" found the record gone from the file (another program deleted it).
    bool RecordGone() const { return recordGone_; }

    // Toolbar dispatch on the button's key: "Aceptar" or "Cancelar".
    void ButtonClick(const QString& xKey);

    platform::ToolbarControl* tlbOpciones;
    QGroupBox* fraValores;
    QLabel* Label4;
    QLabel* lblTipo;
    QLabel* Label1;
    QLabel* lblValorAnterior;
    QLabel* Label2;
    QLineEdit* txtValorNuevo;

private:
    void BuildControls();
    void ShowFieldInfo();
    // False when the typed value does not convert to the field's type (the dialog stays open).
    bool ApplyNewValue();
    qint32 WriteValue(modDB::DbSession& xSession, QString& xStored, QString& xFailure);
    void ShowUpdateFailure(const QString& xFailure);

    QString pdb_;
    qint32 recordID_ = -1;
    qint32 nroCampo_ = 0;
    QString typeName_; // the field's type name, read on load
    qint32 newRecordID_ = -1;
    QString newValue_;
    bool recordGone_ = false;
};
