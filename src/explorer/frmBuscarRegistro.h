// frmBuscarRegistro: the find dialog. It sorts the explorer's records grid by the chosen column
// and scans it for the search text; Indice hands back the grid row of the match.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <memory>

namespace explorer {
class FindTest;
enum class FindClass;
} // namespace explorer

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;

namespace platform {
class AviClip;
class GridControl;
class ToolbarControl;
} // namespace platform

class frmBuscarRegistro : public QDialog {
    Q_OBJECT
public:
    explicit frmBuscarRegistro(QWidget* xParent = nullptr);

    // The grid to sort and scan (not owned), then the file (without ".pdb") that tells the
    // column's field type.
    void Parametros(platform::GridControl* xgrdItems, const QString& xPDB);
    // The grid row of the match (1 or more), 0 when nothing was found; readable after closing.
    qint32 Indice() const { return indice_; }

    // The test and column of the last search (null before one ran), which Find Next repeats;
    // and whether a search sorted the grid by its column.
    std::shared_ptr<const explorer::FindTest> LastSearch() const { return last_; }
    int LastSearchCol() const { return lastCol_; }
    bool SortedGrid() const { return sorted_; }

    // Sorts the grid by the chosen column and scans it; true when a row matched. A search for
    // what a value contains scans the rows in the order shown, unsorted.
    bool FindRecord();
    // Toolbar dispatch on the button's key: "Buscar" or "Volver".
    void ButtonClick(const QString& xKey);

    // The folder that holds "Search.avi": the program's own folder, else the installed data
    // folder, unless set otherwise.
    void SetClipFolder(const QString& xFolder) { clipFolder_ = xFolder; }

    platform::ToolbarControl* tlbOpciones;
    QFrame* Frame1;
    QLabel* Lbl_Valor;
    QLineEdit* Txt_Valor;
    QLabel* Lbl_Columna;
    QComboBox* Cmb_Columnas;
    QCheckBox* Chk_Completa;
    QCheckBox* Chk_MayMin;
    QCheckBox* Chk_Contiene;
    platform::AviClip* Anm_Buscar;

protected:
    void showEvent(QShowEvent* xEvent) override;

private:
    void BuildControls();
    void WidenForChoices();
    void LoadColumns();
    explorer::FindClass ColumnClass(int xCol, int& xSortKind) const;
    qint32 Scan(int xCol, const explorer::FindTest& xTest) const;

    QPointer<platform::GridControl> grid_;
    QString pdb_;
    qint32 indice_ = 0;
    QString clipFolder_;
    bool loaded_ = false;
    std::shared_ptr<const explorer::FindTest> last_;
    int lastCol_ = -1;
    bool sorted_ = false;
};
