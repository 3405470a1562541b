// frmNuevaBase: the new-database window, a child window of the main window's document area in
// which the user names a file and lists its fields, and makes an empty table.
#pragma once

#include "pdb/format/PdbSchema.h"

#include <QList>
#include <QMdiSubWindow>

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace platform {
class CommonDialog;
class ToolbarControl;
class WindowKeys;
} // namespace platform

class frmNuevaBase : public QMdiSubWindow {
    Q_OBJECT

public:
    // xOpen opens the new database in a new explorer window.
    explicit frmNuevaBase(std::function<void(const QString&)> xOpen = {}, QWidget* xParent = nullptr);
    ~frmNuevaBase() override;

    // "Aceptar": checks the name and the fields, makes the file and opens it; true when made.
    bool CreateFile();

protected:
    bool event(QEvent* xEvent) override;

private:
    void BuildControls();
    void ChainTabOrder();
    void tlbOpciones_ButtonClick(const QString& xKey);
    void cmdSeleccionarDestino_Click();
    void AddField();
    void RemoveField();
    void MoveField(int xBy);
    pdb::PdbFields Fields() const;
    void Message(const QString& xText);

    std::function<void(const QString&)> openDatabase;
    platform::ToolbarControl* tlbOpciones = nullptr;
    QLineEdit* txtArchivoDestino = nullptr;
    QPushButton* cmdSeleccionarDestino = nullptr;
    QTableWidget* grdCampos = nullptr;
    QList<QPushButton*> buttons_; // Add, Remove, Up, Down
    platform::WindowKeys* keys_ = nullptr;
    std::unique_ptr<platform::CommonDialog> dlgArchivo;
};
