// The explorer's record commands on the 65,535-record sample, headless: each command as the
// user runs it (question answered, dialog driven, file written, grid reread and shown).
// Wall time per command, medians of the repetitions.
#include "explorer/frmActualizarValor.h"
#include "explorer/frmBuscarRegistro.h"
#include "explorer/frmMantenimiento.h"
#include "explorer/frmOrdenar.h"
#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/widgets/GridControl.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QAction>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QString kSample = QStringLiteral(QM_LARGE_SAMPLE);

// Answers Yes to every question and OK to every notice.
class YesBox : public platform::IMessageBox {
public:
    int Show(const QString&, const QString&, int xButtons, int) override {
        return xButtons == platform::vbYesNo ? platform::vbYes : platform::vbOK;
    }
};

// A fresh copy of the sample, open in a shown explorer window.
struct Explorer {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("large.pdb"));
    std::unique_ptr<frmMantenimiento> window;

    Explorer() { Reset(); }

    void Reset() {
        window.reset();
        QFile::remove(path);
        if (!QFile::copy(kSample, path) || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
            qFatal("cannot copy %s", qPrintable(kSample));
        window = std::make_unique<frmMantenimiento>();
        window->resize(1000, 700);
        window->show();
        window->OpenPDB(path);
        QCoreApplication::processEvents();
        if (window->grdPDB->Rows() != 65536)
            qFatal("the sample did not open with 65,535 records");
    }

    int Records() const { return window->grdPDB->Rows() - 1; }
};

// Made in main and released there, before the application object goes.
std::unique_ptr<Explorer> gExplorer;

Explorer& Shared() {
    if (!gExplorer)
        gExplorer = std::make_unique<Explorer>();
    return *gExplorer;
}

// Times one command, with the dialog it opens driven by xOnDialog, until its grid is shown.
double TimeCommand(const QString& xKey, const std::function<void(QWidget*)>& xOnDialog = {}) {
    if (xOnDialog)
        QTimer::singleShot(0, [xOnDialog] { xOnDialog(QApplication::activeModalWidget()); });
    QElapsedTimer timer;
    timer.start();
    Shared().window->tlbOpciones_ButtonClick(xKey);
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e9;
}

void Report(benchmark::State& state, double xSeconds) {
    state.SetIterationTime(xSeconds);
}

// Keeps the table below its 65,535-record limit so that an add can succeed.
void EnsureRoomForOne() {
    Explorer& e = Shared();
    if (e.Records() < 65535)
        return;
    e.window->grdPDB->SetRow(e.Records());
    e.window->tlbOpciones_ButtonClick(QStringLiteral("Eliminar"));
}

void BM_AddRecord(benchmark::State& state) {
    for (auto _ : state) {
        EnsureRoomForOne();
        const int before = Shared().Records();
        Report(state, TimeCommand(QStringLiteral("Agregar")));
        if (Shared().Records() != before + 1)
            state.SkipWithError("the record was not added");
    }
}

void BM_DeleteRecord(benchmark::State& state) {
    for (auto _ : state) {
        Explorer& e = Shared();
        const int before = e.Records();
        e.window->grdPDB->SetRow(before / 2);
        Report(state, TimeCommand(QStringLiteral("Eliminar")));
        if (e.Records() != before - 1)
            state.SkipWithError("the record was not deleted");
    }
}

void BM_DeleteAll(benchmark::State& state) {
    for (auto _ : state) {
        Shared().Reset();
        Shared().window->grdPDB->SetRow(1);
        Report(state, TimeCommand(QStringLiteral("EliminarTodos")));
        if (Shared().Records() != 0)
            state.SkipWithError("records are left");
    }
    Shared().Reset();
}

// Sorts the file by City, then Name, and rereads it.
void BM_SortTwoFields(benchmark::State& state) {
    for (auto _ : state) {
        bool sorted = false;
        Report(state, TimeCommand(QStringLiteral("Ordenar"), [&sorted](QWidget* xDialog) {
                   auto* d = qobject_cast<frmOrdenar*>(xDialog);
                   for (const char* name : {"City", "Name"}) {
                       const auto found = d->lstDisponibles->findItems(QLatin1String(name), Qt::MatchExactly);
                       d->lstDisponibles->setCurrentItem(found.first());
                       d->cmdAgregar->click();
                   }
                   d->ButtonClick(QStringLiteral("Ordenar"));
                   sorted = d->IsSorted();
               }));
        if (!sorted)
            state.SkipWithError("the file was not sorted");
    }
}

// The greatest value of a column, which the find's sort puts in the last row.
QString LastInOrder(int xCol, bool xNumeric) {
    const platform::GridControl* grid = Shared().window->grdPDB;
    QString last = grid->TextMatrix(1, xCol);
    for (int r = 2; r < grid->Rows(); ++r) {
        const QString cell = grid->TextMatrix(r, xCol);
        if (xNumeric ? cell.toLongLong() > last.toLongLong() : cell > last)
            last = cell;
    }
    return last;
}

// Finds the value that sorts last in the column: the scan reads every row before it matches.
void Find(benchmark::State& state, int xCol, bool xNumeric) {
    const QString wanted = LastInOrder(xCol, xNumeric);
    for (auto _ : state) {
        qint32 found = 0;
        Report(state, TimeCommand(QStringLiteral("Buscar"), [&](QWidget* xDialog) {
                   auto* d = qobject_cast<frmBuscarRegistro*>(xDialog);
                   d->Cmb_Columnas->setCurrentIndex(xCol);
                   d->Txt_Valor->setText(wanted);
                   // Text: exact and case-sensitive; number: equal by value.
                   d->Chk_Completa->setChecked(!xNumeric);
                   d->Chk_MayMin->setChecked(true);
                   d->ButtonClick(QStringLiteral("Buscar"));
                   found = d->Indice();
                   if (d->isVisible())
                       d->reject();
               }));
        const platform::GridControl* grid = Shared().window->grdPDB;
        if (found == 0 || grid->TextMatrix(found, xCol) != wanted)
            state.SkipWithError("the value was not found");
    }
    state.SetLabel(wanted.toStdString());
}

// The reference for the two below: the same file opened again in the same window.
void BM_ReopenFile(benchmark::State& state) {
    for (auto _ : state) {
        Explorer& e = Shared();
        QElapsedTimer timer;
        timer.start();
        e.window->OpenPDB(e.path);
        QCoreApplication::processEvents();
        Report(state, double(timer.nsecsElapsed()) / 1e9);
        if (e.Records() < 65534)
            state.SkipWithError("the file did not open");
    }
}

// Table > Refresh on a record in the middle: the reread and the current record found again.
void BM_Refresh(benchmark::State& state) {
    for (auto _ : state) {
        Explorer& e = Shared();
        const int row = e.Records() / 2;
        e.window->grdPDB->SetRow(row);
        const qint32 id = e.window->grdPDB->RowData(row);
        QElapsedTimer timer;
        timer.start();
        e.window->mnutabRefresh->trigger();
        QCoreApplication::processEvents();
        Report(state, double(timer.nsecsElapsed()) / 1e9);
        if (e.window->grdPDB->RowData(e.window->grdPDB->Row()) != id)
            state.SkipWithError("the current record was not kept");
    }
}

// Modify one Long value in the middle: the record's check, the dialog's two opens and the write.
void BM_ModifyValue(benchmark::State& state) {
    qint32 value = 0;
    for (auto _ : state) {
        Explorer& e = Shared();
        const int row = e.Records() / 2;
        e.window->grdPDB->SetRow(row);
        e.window->grdPDB->SetCol(6); // Points
        const QString typed = QString::number(++value);
        Report(state, TimeCommand(QStringLiteral("Modificar"), [typed](QWidget* xDialog) {
                   auto* d = qobject_cast<frmActualizarValor*>(xDialog);
                   d->txtValorNuevo->setText(typed);
                   d->ButtonClick(QStringLiteral("Aceptar"));
               }));
        if (e.window->grdPDB->TextMatrix(row, 6) != typed)
            state.SkipWithError("the value was not written");
    }
}

void BM_FindText(benchmark::State& state) { Find(state, 0, false); }    // Name
void BM_FindNumber(benchmark::State& state) { Find(state, 6, true); }   // Points

void Options(benchmark::internal::Benchmark* xBench) {
    xBench->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);
    xBench->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    xBench->ReportAggregatesOnly(true);
}

BENCHMARK(BM_ReopenFile)->Apply(Options);
BENCHMARK(BM_Refresh)->Apply(Options);
BENCHMARK(BM_ModifyValue)->Apply(Options);
BENCHMARK(BM_AddRecord)->Apply(Options);
BENCHMARK(BM_DeleteRecord)->Apply(Options);
BENCHMARK(BM_SortTwoFields)->Apply(Options);
BENCHMARK(BM_FindText)->Apply(Options);
BENCHMARK(BM_FindNumber)->Apply(Options);
BENCHMARK(BM_DeleteAll)->Apply(Options);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!QFileInfo(kSample).isFile())
        qFatal("missing %s: build the large_sample target", qPrintable(kSample));
    YesBox box;
    platform::App().messageBox = &box;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gExplorer.reset();
    return 0;
}
