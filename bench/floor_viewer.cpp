// The floor of first_paint: a minimal Qt program that maps the file and checks every rule,
// forms each record's tab line with the same texts as the program (its cells as offsets into
// it), shows them in a QTableView and ends at the view's first paint.
//   floor_viewer FILE.pdb [--dump OUT]   OUT: the shown texts, one tab line per row
#include "FloorGrid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QTableView>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// Serves cells as slices of ready-made row lines, so a cell becomes a QString only when the view
// asks for it. The cell ends lie in one list, row after row, with as many entries per row as there
// are fields.
class RowsModel : public QAbstractTableModel {
public:
    RowsModel(const FloorText& xTable, benchfloor::FloorRows xRows) : table_(xTable), rows_(std::move(xRows)) {}
    int rowCount(const QModelIndex& = QModelIndex()) const override { return int(rows_.lines.size()); }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return int(table_.Fields().size()); }
    QVariant data(const QModelIndex& xIndex, int xRole) const override {
        if (xRole != Qt::DisplayRole)
            return QVariant();
        const std::size_t cols = table_.Fields().size();
        const std::size_t at = std::size_t(xIndex.row()) * cols + std::size_t(xIndex.column());
        // A cell starts one past the end of its left neighbour, which skips the tab; column 0
        // starts at 0 because the ends count from the start of their own line. With three columns
        // and row 1 reading ab, c, def, entries 3 to 5 hold 2, 4 and 8, so column 2 has at = 5,
        // begin = 5 and length 3.
        const std::size_t begin = xIndex.column() == 0 ? 0 : rows_.ends[at - 1] + 1;
        return QString::fromUtf8(rows_.lines[std::size_t(xIndex.row())].data() + begin,
                                 qsizetype(rows_.ends[at] - begin));
    }
    QVariant headerData(int xSection, Qt::Orientation xOrientation, int xRole) const override {
        if (xRole != Qt::DisplayRole || xOrientation != Qt::Horizontal)
            return QVariant();
        return QString::fromStdString(table_.Fields()[std::size_t(xSection)].name);
    }
    const benchfloor::FloorRows& Rows() const { return rows_; }

private:
    // Held by reference, so the table must outlive the model; main declares it first.
    const FloorText& table_;
    benchfloor::FloorRows rows_;
};

class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* xView) : view_(xView) {}
    bool eventFilter(QObject* xObject, QEvent* xEvent) override {
        if (!done_ && xEvent->type() == QEvent::Paint) {
            // A table view paints through its viewport, a child widget, so the match climbs from
            // the painted object to the view.
            for (QObject* o = xObject; o != nullptr; o = o->parent())
                if (o == view_) {
                    done_ = true;
                    // The zero timer fires from the event loop, after the paint being filtered
                    // here has been delivered.
                    QTimer::singleShot(0, [] {
                        rusage usage{};
                        ::getrusage(RUSAGE_SELF, &usage);
                        std::fprintf(stderr, "peak_kb=%ld\n", usage.ru_maxrss);
                        // _Exit runs no destructors and need not flush streams, so stdio is
                        // flushed first.
                        std::fflush(nullptr);
                        std::_Exit(0);
                    });
                    break;
                }
        }
        return false;
    }

private:
    QWidget* view_;
    bool done_ = false;
};

} // namespace

int main(int argc, char* argv[]) {
    const bool dump = argc == 4 && std::string_view(argv[2]) == "--dump";
    if (argc != 2 && !dump)
        return 2;
    QApplication app(argc, argv);
    FloorText table;
    if (!table.MapFile(argv[1]))
        return 1;
    RowsModel model(table, benchfloor::GridRows(table, FloorText::FormsOf(QLocale())));
    if (dump) {
        // The file closes at the end of this block, so its buffer is written before _Exit could
        // skip that.
        QFile out(QString::fromLocal8Bit(argv[3]));
        if (!out.open(QIODevice::WriteOnly))
            return 3;
        for (const std::string& line : model.Rows().lines)
            out.write(QByteArray::fromStdString(line) + '\n');
    }
    QTableView view;
    view.setModel(&model);
    view.resize(1000, 700);
    FirstPaint firstPaint(&view);
    // Installed before show, so the first paint cannot pass unseen.
    app.installEventFilter(&firstPaint);
    view.show();
    return QApplication::exec();
}
