// frmOrdenar: the sort fields dialog. The user picks the fields that order the table, and
// their precedence; "Ordenar" sorts the file itself and reports it through IsSorted.
#pragma once

#include <QDialog>
#include <QString>

class QFrame;
class QListWidget;
class QToolButton;

namespace platform {
class ToolbarControl;
}

class frmOrdenar : public QDialog {
    Q_OBJECT
public:
    explicit frmOrdenar(QWidget* xParent = nullptr);

    // The database file name as the explorer keeps it (without ".pdb").
    void Parametros(const QString& xPDB);
    // True when the file was sorted; readable after the dialog has closed.
    bool IsSorted() const { return isSorted_; }

    // The names of the sort list, top to bottom, joined by ", ".
    QString SortFieldList() const;

    // Toolbar dispatch on the button's key: "Ordenar" or "Volver".
    void ButtonClick(const QString& xKey);

    platform::ToolbarControl* tlbOpciones;
    QFrame* Frame1;
    QListWidget* lstDisponibles;
    QToolButton* cmdAgregar;
    QToolButton* cmdEliminar;
    QListWidget* lstOrdenados;
    QToolButton* cmdSubir;
    QToolButton* cmdBajar;

protected:
    void showEvent(QShowEvent* xEvent) override;

private:
    void BuildControls();
    void LoadFieldLists();
    void AddField();
    void RemoveField();
    void MoveUp();
    void MoveDown();
    void SortTable();

    QString pdb_;
    bool isSorted_ = false;
    bool loaded_ = false;
};
