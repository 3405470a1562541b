// frmConvertir: the export window, a child window of the main window's document area in
// which the user names a database file and a text file and writes the table into it.
#pragma once

#include <QMdiSubWindow>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class CommonDialog;
class ToolbarControl;
} // namespace platform

class frmConvertir : public QMdiSubWindow {
    Q_OBJECT

public:
    explicit frmConvertir(QWidget* xParent = nullptr);
    ~frmConvertir() override;

    // Puts a database file into the source box, as the source button's choice does.
    void Parametros(const QString& xSource);

    // "Aceptar": checks the names, writes the table and tells how it went.
    void ConvertFile();
    // The checks and questions before an export; true lets the export run.
    bool ValidateFiles();

protected:
    bool event(QEvent* xEvent) override;

private:
    void BuildControls();
    void tlbOpciones_ButtonClick(const QString& xKey);
    void cmdSeleccionarOrigen_Click();
    void cmdSeleccionarDestino_Click();
    void UpdateAcceptButton();
    bool ExportToText(const QString& xPDB, const QString& xTarget);
    bool CreateFolder(const QString& xFolder);
    void Volver();

    platform::ToolbarControl* tlbOpciones = nullptr;
    QGroupBox* fraConvertir = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtArchivoOrigen = nullptr;
    QPushButton* cmdSeleccionarOrigen = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtArchivoDestino = nullptr;
    QPushButton* cmdSeleccionarDestino = nullptr;
    std::unique_ptr<platform::CommonDialog> dlgArchivo; // one per window, for both "..." buttons

    // File type chosen in the last completed target dialog: 0 none, 1 tab, 2 comma.
    quint8 TargetFormat = 0;
};
