// The program's start as its own main makes it, ended at the first paint of an explorer window
// that shows its records: run as a whole process, it times start to first painted explorer.
// On leaving it writes "peak_kb=N" (the peak resident memory) on standard error.
//   first_paint FILE.pdb [--dump OUT]   OUT: the records grid's texts, one tab line per row
#include "explorer/frmMantenimiento.h"
#include "platform/AppContext.h"
#include "platform/os/HiddenCommandRunner.h"
#include "platform/widgets/GridControl.h"
#include "platform/widgets/QtFileDialogs.h"
#include "platform/widgets/QtMessageBox.h"
#include "platform/widgets/QtPrinting.h"
#include "platform/widgets/QtSettingsStore.h"
#include "shell/modMain.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

QString gDump;

void Finish(frmMantenimiento* xExplorer) {
    if (!gDump.isEmpty()) {
        QFile out(gDump);
        if (!out.open(QIODevice::WriteOnly))
            std::_Exit(3);
        const platform::GridControl* grid = xExplorer->grdPDB;
        for (int r = 1; r < grid->Rows(); ++r) {
            QString line;
            for (int c = 0; c < grid->Cols(); ++c)
                line += (c > 0 ? QStringLiteral("\t") : QString()) + grid->TextMatrix(r, c);
            out.write(line.toUtf8() + '\n');
        }
        out.close();
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "peak_kb=%ld\n", usage.ru_maxrss);
    std::fflush(nullptr);
    std::_Exit(0);
}

// Ends the process once the paint under way when an explorer with records is first painted is done.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* xObject, QEvent* xEvent) override {
        if (done_ || xEvent->type() != QEvent::Paint)
            return false;
        for (QObject* o = xObject; o != nullptr; o = o->parent()) {
            auto* explorer = qobject_cast<frmMantenimiento*>(o);
            if (explorer != nullptr && explorer->grdPDB->Rows() > 1) {
                done_ = true;
                QTimer::singleShot(0, [explorer] { Finish(explorer); });
                break;
            }
        }
        return false;
    }

private:
    bool done_ = false;
};

} // namespace

int main(int argc, char* argv[]) {
    // The program sees its file as its only argument.
    int programArgc = 2;
    if (argc == 4 && std::string_view(argv[2]) == "--dump")
        gDump = QString::fromLocal8Bit(argv[3]);
    else if (argc != 2)
        return 2;
    QApplication app(programArgc, argv);
    FirstPaint firstPaint;
    app.installEventFilter(&firstPaint);
    QTimer::singleShot(120000, [] { std::_Exit(4); });
    platform::QtMessageBox messageBox;
    platform::QtFileDialogs fileDialogs;
    platform::QtSettingsStore settings;
    platform::os::HiddenCommandRunner commands;
    platform::QtPrinting printing;
    platform::App().messageBox = &messageBox;
    platform::App().fileDialogs = &fileDialogs;
    platform::App().settings = &settings;
    platform::App().commands = &commands;
    platform::App().printDialogs = &printing;

    modMain::Main();
    return QApplication::exec();
}
