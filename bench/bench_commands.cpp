// The explorer's record commands on the 65,535-record sample, headless: each command as the
// user runs it (question answered, dialog driven, file written, grid reread and shown), beside
// its floor on a copy of the file: read and check it, make the change, write a new file, flush
// and rename it, and (for the commands that reload) form every row of the grid again. Process
// CPU time, except for the one-value change, whose cost is the flush: wall time. Medians of the
// repetitions, and the process's peak memory after every command.
#include "FloorGrid.h"
#include "FloorRatio.h"

#include "explorer/frmActualizarValor.h"
#include "explorer/frmBuscarRegistro.h"
#include "explorer/frmMantenimiento.h"
#include "explorer/frmOrdenar.h"
#include "fixtures/FloorText.h"
#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/widgets/GridControl.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QTemporaryDir>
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

// Hands the next modal dialog to xOnDialog once it is shown: a zero-delay timer that keeps
// looking until there is one, so events processed before the command cannot fire it early.
void DriveNextDialog(const std::function<void(QWidget*)>& xOnDialog) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, xOnDialog] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            xOnDialog(dialog);
        }
    });
    timer->start();
}

// Runs one command, with the dialog it opens driven by xOnDialog, until its grid is shown.
void RunCommand(const QString& xKey, const std::function<void(QWidget*)>& xOnDialog = {}) {
    Explorer& explorer = Shared(); // made (and its events processed) before any timer is armed
    if (xOnDialog)
        DriveNextDialog(xOnDialog);
    explorer.window->tlbOpciones_ButtonClick(xKey);
    QCoreApplication::processEvents();
}

const FloorText::Forms& Forms() {
    static const FloorText::Forms forms = FloorText::FormsOf(QLocale());
    return forms;
}

// The floor's copy of the file, which it changes as the command changes the program's.
struct FloorFile {
    QTemporaryDir dir;
    std::string path = dir.filePath(QStringLiteral("floor.pdb")).toStdString();
    FloorFile() { Reset(); }
    void Reset() {
        QFile::remove(QString::fromStdString(path));
        if (!QFile::copy(kSample, QString::fromStdString(path)))
            qFatal("cannot copy the sample");
    }
    // Maps and checks the file, lets xChange lay out the new one, writes it and, when asked,
    // forms the grid's rows from it.
    template <class F> void Change(F&& xChange, bool xReload) {
        FloorText floor;
        if (!floor.MapFile(path))
            qFatal("the floor does not read its file");
        std::string bytes = xChange(floor);
        if (!FloorText::ReplaceFile(path, bytes))
            qFatal("the floor cannot write its file");
        if (xReload) {
            FloorText table;
            table.Decode(std::move(bytes), false);
            benchmark::DoNotOptimize(benchfloor::GridRows(table, Forms()));
        }
    }
};

FloorFile& Floor() {
    static FloorFile floor;
    return floor;
}

std::vector<std::size_t> AllRecords(const FloorText& xFloor) {
    std::vector<std::size_t> order(xFloor.Records());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    return order;
}

void Report(benchmark::State& state) {
    state.counters["peak_MB"] = benchfloor::PeakMegabytes();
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
    benchfloor::RatioTimer timer(state);
    for (auto _ : state) {
        EnsureRoomForOne();
        const int before = Shared().Records();
        timer.Ours([] { RunCommand(QStringLiteral("Agregar")); });
        if (Shared().Records() != before + 1)
            state.SkipWithError("the record was not added");
        Floor().Reset();
        timer.Floor([] {
            Floor().Change(
                [](FloorText& f) {
                    std::vector<std::size_t> order = AllRecords(f);
                    order.pop_back(); // room for one, as the program's table had
                    return f.Rewrite(order, f.DefaultRecord());
                },
                true);
        });
    }
    Report(state);
}

void BM_DeleteRecord(benchmark::State& state) {
    benchfloor::RatioTimer timer(state);
    for (auto _ : state) {
        Explorer& e = Shared();
        const int before = e.Records();
        e.window->grdPDB->SetRow(before / 2);
        timer.Ours([] { RunCommand(QStringLiteral("Eliminar")); });
        if (e.Records() != before - 1)
            state.SkipWithError("the record was not deleted");
        timer.Floor([] {
            Floor().Change(
                [](FloorText& f) {
                    std::vector<std::size_t> order = AllRecords(f);
                    order.erase(order.begin() + std::ptrdiff_t(order.size() / 2));
                    return f.Rewrite(order);
                },
                true);
        });
    }
    Floor().Reset();
    Report(state);
}

void BM_DeleteAll(benchmark::State& state) {
    benchfloor::RatioTimer timer(state);
    for (auto _ : state) {
        Shared().Reset();
        Shared().window->grdPDB->SetRow(1);
        timer.Ours([] { RunCommand(QStringLiteral("EliminarTodos")); });
        if (Shared().Records() != 0)
            state.SkipWithError("records are left");
        Floor().Reset();
        timer.Floor([] { Floor().Change([](FloorText& f) { return f.Rewrite({}); }, true); });
    }
    Shared().Reset();
    Floor().Reset();
    Report(state);
}

// Sorts the file by City then Name, or by Name then City, turn about, and rereads it: every
// iteration gives a new order, so every sort is written.
void BM_SortTwoFields(benchmark::State& state) {
    benchfloor::RatioTimer timer(state);
    bool cityFirst = true;
    for (auto _ : state) {
        const QStringList fields = cityFirst ? QStringList{QStringLiteral("City"), QStringLiteral("Name")}
                                             : QStringList{QStringLiteral("Name"), QStringLiteral("City")};
        bool sorted = false;
        timer.Ours([&] {
            RunCommand(QStringLiteral("Ordenar"), [&sorted, fields](QWidget* xDialog) {
                auto* d = qobject_cast<frmOrdenar*>(xDialog);
                for (const QString& name : fields) {
                    const auto found = d->lstDisponibles->findItems(name, Qt::MatchExactly);
                    d->lstDisponibles->setCurrentItem(found.first());
                    d->cmdAgregar->click();
                }
                d->ButtonClick(QStringLiteral("Ordenar"));
                sorted = d->IsSorted();
            });
        });
        if (!sorted)
            state.SkipWithError("the file was not sorted");
        const std::size_t first = cityFirst ? 1 : 0, second = cityFirst ? 0 : 1;
        timer.Floor([first, second] {
            Floor().Change(
                [first, second](FloorText& f) {
                    std::vector<std::size_t> order = AllRecords(f);
                    std::stable_sort(order.begin(), order.end(), [&f, first, second](std::size_t a, std::size_t b) {
                        const int c = f.StringValue(a, first).compare(f.StringValue(b, first));
                        return c != 0 ? c < 0 : f.StringValue(a, second) < f.StringValue(b, second);
                    });
                    return f.Rewrite(order);
                },
                true);
        });
        cityFirst = !cityFirst;
    }
    Report(state);
}

// Changes one Int value (Visits of the record in row 3) through the update dialog: one record
// patched and the file rewritten; the grid changes one cell.
void BM_ChangeOneValue(benchmark::State& state) {
    benchfloor::RatioTimer timer(state, benchfloor::Clock::Wall);
    int value = 0;
    for (auto _ : state) {
        Explorer& e = Shared();
        e.window->grdPDB->SetRow(3);
        e.window->grdPDB->SetCol(5);
        const QString text = QString::number(++value % 2);
        timer.Ours([text] {
            RunCommand(QStringLiteral("Modificar"), [text](QWidget* xDialog) {
                auto* d = qobject_cast<frmActualizarValor*>(xDialog);
                d->txtValorNuevo->setText(text);
                d->ButtonClick(QStringLiteral("Aceptar"));
            });
        });
        if (e.window->grdPDB->TextMatrix(3, 5) != text)
            state.SkipWithError("the value was not changed");
        timer.Floor([value] {
            Floor().Change(
                [value](FloorText& f) {
                    std::string bytes(f.Bytes());
                    const std::size_t at = f.DataOffset(2) + f.FieldOffset(2, 5);
                    bytes[at] = 0;
                    bytes[at + 1] = char(value % 2);
                    return bytes;
                },
                false);
        });
    }
    Report(state);
}

// Table > Refresh on a record in the middle (the reread and the current record found again),
// beside the same file opened again in the same window; "ratio" is Refresh over that reopen.
void BM_Refresh(benchmark::State& state) {
    benchfloor::RatioTimer timer(state);
    for (auto _ : state) {
        Explorer& e = Shared();
        const int row = e.Records() / 2;
        e.window->grdPDB->SetRow(row);
        const qint32 id = e.window->grdPDB->RowData(row);
        timer.Ours([&e] {
            e.window->mnutabRefresh->trigger();
            QCoreApplication::processEvents();
        });
        if (e.window->grdPDB->RowData(e.window->grdPDB->Row()) != id)
            state.SkipWithError("the current record was not kept");
        timer.Floor([&e] {
            e.window->OpenPDB(e.path);
            QCoreApplication::processEvents();
        });
    }
    Report(state);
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
    benchfloor::RatioTimer timer(state);
    for (auto _ : state) {
        qint32 found = 0;
        timer.Ours([&] {
            RunCommand(QStringLiteral("Buscar"), [&](QWidget* xDialog) {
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
            });
        });
        const platform::GridControl* grid = Shared().window->grdPDB;
        if (found == 0 || grid->TextMatrix(found, xCol) != wanted)
            state.SkipWithError("the value was not found");
    }
    state.SetLabel(wanted.toStdString());
    Report(state);
}

void BM_FindText(benchmark::State& state) {
    Find(state, 0, false);
} // Name
void BM_FindNumber(benchmark::State& state) {
    Find(state, 6, true);
} // Points

// The peak memory of the process from a freshly opened sample through one of every command
// (add, delete, change a value, sort, find twice, delete all), with no floor running beside.
void BM_PeakMemoryOfEveryCommand(benchmark::State& state) {
    for (auto _ : state) {
        gExplorer.reset();
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) { // resets the peak (VmHWM)
            state.SkipWithError("the peak memory cannot be reset here");
            return;
        }
        clear.close();
        const double start = benchfloor::Now(benchfloor::Clock::Wall);
        Explorer& e = Shared();
        e.window->grdPDB->SetRow(e.Records());
        RunCommand(QStringLiteral("Eliminar"));
        RunCommand(QStringLiteral("Agregar"));
        e.window->grdPDB->SetRow(3);
        e.window->grdPDB->SetCol(5);
        RunCommand(QStringLiteral("Modificar"), [](QWidget* xDialog) {
            auto* d = qobject_cast<frmActualizarValor*>(xDialog);
            d->txtValorNuevo->setText(QStringLiteral("7"));
            d->ButtonClick(QStringLiteral("Aceptar"));
        });
        RunCommand(QStringLiteral("Ordenar"), [](QWidget* xDialog) {
            auto* d = qobject_cast<frmOrdenar*>(xDialog);
            for (const char* name : {"City", "Name"}) {
                d->lstDisponibles->setCurrentItem(
                    d->lstDisponibles->findItems(QLatin1String(name), Qt::MatchExactly).first());
                d->cmdAgregar->click();
            }
            d->ButtonClick(QStringLiteral("Ordenar"));
        });
        for (int col : {0, 6}) {
            const QString wanted = e.window->grdPDB->TextMatrix(100, col);
            RunCommand(QStringLiteral("Buscar"), [col, wanted](QWidget* xDialog) {
                auto* d = qobject_cast<frmBuscarRegistro*>(xDialog);
                d->Cmb_Columnas->setCurrentIndex(col);
                d->Txt_Valor->setText(wanted);
                d->ButtonClick(QStringLiteral("Buscar"));
                if (d->isVisible())
                    d->reject();
            });
        }
        e.window->grdPDB->SetRow(1);
        RunCommand(QStringLiteral("EliminarTodos"));
        state.SetIterationTime(benchfloor::Now(benchfloor::Clock::Wall) - start);
        Report(state);
        if (e.Records() != 0)
            state.SkipWithError("the commands did not all run");
    }
    Shared().Reset();
}

void Options(benchmark::internal::Benchmark* xBench) {
    benchfloor::Repeated(xBench);
}

// First, in a process that has run nothing else yet.
BENCHMARK(BM_PeakMemoryOfEveryCommand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AddRecord)->Apply(Options);
BENCHMARK(BM_DeleteRecord)->Apply(Options);
BENCHMARK(BM_SortTwoFields)->Apply(Options);
BENCHMARK(BM_ChangeOneValue)->Apply(Options);
BENCHMARK(BM_Refresh)->Apply(Options);
BENCHMARK(BM_FindText)->Apply(Options);
BENCHMARK(BM_FindNumber)->Apply(Options);
BENCHMARK(BM_DeleteAll)->Apply(Options);

} // namespace

int main(int argc, char** argv) {
    benchfloor::SteadyHeap();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!QFileInfo(kSample).isFile())
        qFatal("missing %s: build the large_sample target", qPrintable(kSample));
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    YesBox box;
    platform::App().messageBox = &box;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gExplorer.reset();
    return 0;
}
