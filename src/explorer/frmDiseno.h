// frmDiseno: the table design window. It lists the fields of the file shown, where the user adds,
// renames, removes, moves and retypes fields and sees the values a retype cannot convert;
// "Apply" writes every change in one write of the file, which IsChanged then reports.
#pragma once

#include "pdb/design/TableDesign.h"
#include "pdb/format/PdbTable.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

class frmDiseno : public QDialog {
    Q_OBJECT
public:
    explicit frmDiseno(QWidget* xParent = nullptr);
    ~frmDiseno() override;

    // Reads the fields of the file the explorer shows; false when it is no database.
    bool Parametros(const QString& xPDB);
    // True when the changes were written; readable after the window has closed.
    bool IsChanged() const { return isChanged_; }
    // The changes made so far, in order.
    const std::vector<design::FieldChange>& Changes() const { return changes_; }

    // The commands, as their buttons and keys run them.
    void AddField();
    void RenameField();
    void RetypeField();
    void RemoveField();
    void MoveField(int xBy);
    void ApplyChanges();

    QLabel* lblCampos;
    QTreeWidget* lvwCampos;
    QPushButton* cmdAgregar;
    QPushButton* cmdRenombrar;
    QPushButton* cmdTipo;
    QPushButton* cmdQuitar;
    QPushButton* cmdSubir;
    QPushButton* cmdBajar;
    QLabel* lblConversion;
    QPlainTextEdit* txtConversion;
    QPushButton* cmdAplicar;
    QPushButton* cmdCancelar;

private:
    // A field as the list shows it: its name and type now, and what it was in the file.
    struct Field {
        QString name;
        quint8 type = 0;
        QString original; // empty for a field the changes add
        quint8 originalType = 0;
    };

    void BuildControls();
    void InstallKeys();
    // Adds the change when the design library can make it; else says why and changes nothing.
    bool TryChange(const design::FieldChange& xChange);
    // Asks for a field's name and type in a small window; only what is asked for can change.
    bool AskFieldFor(const QString& xTitle, QString& xName, quint8& xType, bool xAskName, bool xAskType);
    void ShowFields(int xCurrent);
    void ShowConversion();
    int CurrentRow() const;
    void EnableCommands();
    // What the changes do to the values: the library's reasons, empty when every value converts.
    design::DesignResult TryAll(bool xDefaults) const;
    bool WriteChanges(const std::vector<design::FieldChange>& xChanges);
    void Warn(const QString& xText);

    QString pdb_;
    QByteArray version_; // the file as read, so a change by someone else since is noticed
    std::unique_ptr<pdb::PdbTable> table_;
    std::vector<Field> fields_;
    std::vector<design::FieldChange> changes_;
    bool isChanged_ = false;
};
