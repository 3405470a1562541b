// The explorer's dispatch: the toolbar dispatcher with its guard, the keyboard table, the
// Window menu, closing, and the handler that turns a runtime error into a warning.
#include "explorer/frmMantenimiento.h"

#include "explorer/FileChangeBar.h"
#include "history/EditHistory.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/GridControl.h"
#include "platform/widgets/MdiWindows.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <exception>

void frmMantenimiento::RunCommand(const std::function<void()>& xCommand) {
    // What the command writes is the window's own change, not news for the file-change bar.
    fraArchivoCambiado->BeginOwnWork();
    // Every change the command makes to the file is kept for undo.
    const history::EditHistory::Scope watched(*history_);
    try {
        xCommand();
    } catch (const platform::RuntimeError& error) {
        ShowWarning(error.description);
    } catch (const std::exception& error) {
        ShowWarning(QString::fromLocal8Bit(error.what()));
    }
    fraArchivoCambiado->EndOwnWork();
}

void frmMantenimiento::ShowWarning(const QString& xText) {
    platform::MsgBox(xText, windowTitle(), platform::vbOKOnly, platform::vbExclamation);
}

void frmMantenimiento::tlbOpciones_ButtonClick(const QString& xKey) {
    if (grdPDB->Rows() <= 0 && xKey != QLatin1String("Volver"))
        return;
    RunCommand([this, xKey] {
        if (xKey == QLatin1String("Agregar"))
            AddRecord();
        else if (xKey == QLatin1String("Modificar"))
            ModifyRecord();
        else if (xKey == QLatin1String("Eliminar"))
            DeleteCurrent();
        else if (xKey == QLatin1String("Imprimir") && FileStillThere()) // no report of a file that is gone
            PrintTable();
        else if (xKey == QLatin1String("VistaPrevia")) // File > Print Preview, no toolbar button
            PreviewTable();
        else if (xKey == QLatin1String("Buscar"))
            SearchRecords();
        else if (xKey == QLatin1String("BuscarSiguiente")) // Record > Find Next, no toolbar button
            FindNext();
        else if (xKey == QLatin1String("Copiar"))
            CopySelection();
        else if (xKey == QLatin1String("Pegar"))
            PasteRecords();
        else if (xKey == QLatin1String("Exportar"))
            ExportTable();
        else if (xKey == QLatin1String("Ordenar"))
            SortRecords();
        else if (xKey == QLatin1String("EliminarTodos"))
            DeleteAll();
        else if (xKey == QLatin1String("Disenar"))
            DesignTable();
        else if (xKey == QLatin1String("Volver"))
            Volver();
    });
}

void frmMantenimiento::grdPDB_DblClick() {
    RunCommand([this] { ModifyRecord(); });
}

void frmMantenimiento::mnutabRefresh_Click() {
    RunCommand([this] { RefreshTable(); });
}

void frmMantenimiento::mnufileRecents_Click(int xIndex) {
    if (xIndex < 0 || xIndex >= mnufileRecents.size())
        return;
    txtArchivoPDB->setText(mnufileRecents[xIndex]->data().toString());
    RunCommand([this] { OpenFlow(OpenedBy::Recents); });
}

void frmMantenimiento::Volver() {
    // Inside the main window the child window is what closes; it deletes itself and this window.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

bool frmMantenimiento::eventFilter(QObject* xWatched, QEvent* xEvent) {
    if (xEvent->type() == QEvent::KeyPress && IsOwnKey(xWatched) &&
        KeyDown(xWatched, static_cast<QKeyEvent*>(xEvent)->key()))
        return true;
    return QWidget::eventFilter(xWatched, xEvent);
}

bool frmMantenimiento::IsOwnKey(QObject* xWatched) const {
    // Keys for an open menu, popup or drop-down list are theirs, and so are those of any other
    // window (a menu or dialog of this one included).
    if (QApplication::activePopupWidget())
        return false;
    const auto* widget = qobject_cast<const QWidget*>(xWatched);
    return widget && widget->window() == window();
}

bool frmMantenimiento::KeyDown(QObject* xWatched, int xKey) {
    // A key reaches this filter once, from the control that has the focus (or from the window).
    switch (xKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto* button = qobject_cast<QAbstractButton*>(xWatched))
            button->click(); // Enter on a button presses it, as Space does
        else if (xWatched == txtArchivoPDB)
            imgRecuperarPDB_Click();
        else
            grdPDB_DblClick();
        return true;
    case Qt::Key_Escape:
        tlbOpciones_ButtonClick(QStringLiteral("Volver"));
        return true;
    case Qt::Key_Insert:
        tlbOpciones_ButtonClick(QStringLiteral("Agregar"));
        return true;
    case Qt::Key_Delete:
        if (xWatched != grdPDB)
            return false;
        tlbOpciones_ButtonClick(QStringLiteral("Eliminar"));
        return true;
    default:
        return false;
    }
}

QMdiArea* frmMantenimiento::ParentArea() const {
    return ParentMDI ? qobject_cast<QMdiArea*>(ParentMDI->centralWidget()) : nullptr;
}

void frmMantenimiento::ArrangeChildren(int xCode) {
    platform::ArrangeMdi(ParentArea(), xCode);
}

void frmMantenimiento::ListChildWindows() {
    platform::ClearWindowList(mnuWindow);
    platform::AppendWindowList(mnuWindow, ParentArea());
}
