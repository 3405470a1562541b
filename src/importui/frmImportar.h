// frmImportar: the import window, a child window of the main window's document area in which
// the user picks a delimited text file, checks the field types in a preview and makes a database.
#pragma once

#include "import/TextTable.h"

#include <QMdiSubWindow>

#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace platform {
class CommonDialog;
class ToolbarControl;
} // namespace platform

class frmImportar : public QMdiSubWindow {
    Q_OBJECT

public:
    // xOpen opens a database in a new explorer window, when the user asks for it after an import.
    explicit frmImportar(std::function<void(const QString&)> xOpen = {}, QWidget* xParent = nullptr);
    ~frmImportar() override;

    // Reads the source and fills the preview; false (and a message) when it cannot be read.
    bool LoadPreview();
    // "Aceptar": checks the names, imports and tells how it went; true when a file was made.
    bool ImportFile();

protected:
    bool event(QEvent* xEvent) override;
    void closeEvent(QCloseEvent* xEvent) override;

private:
    void BuildControls();
    void tlbOpciones_ButtonClick(const QString& xKey);
    void cmdSeleccionarOrigen_Click();
    void cmdSeleccionarDestino_Click();
    void UpdateAcceptButton();
    bool ValidateFiles(const QString& xSource, const QString& xTarget);
    QChar Delimiter(const QString& xSource) const;
    pdb::PdbFields ChosenFields() const;
    void Message(const QString& xText, int xIcon);

    std::function<void(const QString&)> openDatabase;
    platform::ToolbarControl* tlbOpciones = nullptr;
    QGroupBox* fraImportar = nullptr;
    QLineEdit* txtArchivoOrigen = nullptr;
    QPushButton* cmdSeleccionarOrigen = nullptr;
    QLineEdit* txtArchivoDestino = nullptr;
    QPushButton* cmdSeleccionarDestino = nullptr;
    QCheckBox* chkNombres = nullptr;
    QTableWidget* grdVista = nullptr;
    QProgressBar* prgImportar = nullptr;
    QPushButton* cmdCancelar = nullptr;
    std::unique_ptr<platform::CommonDialog> dlgArchivo;

    textimport::TextTable table;
    QString loadedSource; // the source the preview and the table show
    QString judgedSource; // the source whose first line last set the names choice
    int SourceFormat = 0; // file type chosen in the last source dialog: 1 tab, 2 comma, 3 any
    bool cancelRequested = false;
    bool closing = false; // set while the window closes
};
