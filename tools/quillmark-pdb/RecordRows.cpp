// The records of a database as rows of the report's grid.
#include "RecordRows.h"

#include "pdb/modDB.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace pdbtool {

namespace {

const QString kTab = QStringLiteral("\t");
constexpr int kColumnWidth = 1300;
constexpr int kGeneralAlignment = 9; // the grid's own, for a field type without an alignment

// The grid's alignment code for a field's alignment (0 right, 1 left, 2 centred).
int GridAlignment(qint32 xFieldAlignment) {
    switch (xFieldAlignment) {
    case 0:
        return 7; // right, centred vertically
    case 1:
        return 1; // left
    case 2:
        return 4; // centred
    default:
        return kGeneralAlignment;
    }
}

// The lines handed over at a time, and the most the reading thread keeps ahead of the report:
// a few batches of at most 256 lines or 256 KB of text each (one line more when it is longer).
constexpr size_t kBatchLines = 256;
constexpr qsizetype kBatchUnits = 128 * 1024;
constexpr size_t kBatchesAhead = 3;

} // namespace

// The records' lines from the first, read and formed on a thread of their own as the report
// takes them; without a thread to be had, read as they are taken.
class RecordRows::Feed {
public:
    explicit Feed(modDB::RecordReader& xReader) : reader_(xReader) {
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
        }
    }

    ~Feed() {
        if (thread_.joinable()) {
            {
                std::lock_guard<std::mutex> hold(lock_);
                stop_ = true;
            }
            changed_.notify_all();
            thread_.join();
        }
    }

    Feed(const Feed&) = delete;
    Feed& operator=(const Feed&) = delete;

    // The next record's line; false when the file gives no more. Raises what the read raised,
    // with xBroken telling whether the record broke a rule, at the record it met it. The line
    // may be a view of the feed's memory, valid until the next call.
    bool Next(QString& xLine, bool& xBroken) {
        if (!thread_.joinable())
            return Read(xLine, xBroken);
        if (taken_ + 1 >= batch_.ends.size()) {
            if (batch_.end)
                return Finish(xBroken);
            std::unique_lock<std::mutex> hold(lock_);
            changed_.wait(hold, [this] { return !ready_.empty(); });
            batch_ = std::move(ready_.front());
            ready_.pop_front();
            hold.unlock();
            changed_.notify_all();
            taken_ = 0;
            if (batch_.ends.size() < 2)
                return Finish(xBroken);
        }
        const size_t start = batch_.ends[taken_];
        xLine = QString::fromRawData(reinterpret_cast<const QChar*>(batch_.text.data() + start),
                                     qsizetype(batch_.ends[taken_ + 1] - start));
        ++taken_;
        return true;
    }

private:
    // The lines' characters in one buffer: no string made on one thread is freed on the other.
    struct Batch {
        std::u16string text;
        std::vector<size_t> ends{0}; // where each line begins in text, and where the last ends
        bool end = false;            // the last batch: the file gives no more after its lines
        std::exception_ptr error;    // what the read after its lines raised
        bool broken = false;         // and whether that record broke a rule
    };

    bool Read(QString& xLine, bool& xBroken) {
        try {
            return reader_.ReadRecordLine(first_, xLine, kTab) != -1;
        } catch (...) {
            xBroken = reader_.Broken();
            throw;
        }
    }

    bool Finish(bool& xBroken) {
        if (batch_.error) {
            xBroken = batch_.broken;
            std::rethrow_exception(batch_.error);
        }
        return false;
    }

    void Run() {
        const modDB::RecordReader::ThreadForms forms(reader_);
        Batch batch;
        QString line;
        for (;;) {
            bool more = false;
            try {
                more = reader_.ReadRecordLine(first_, line, kTab) != -1;
            } catch (...) {
                batch.error = std::current_exception();
                batch.broken = reader_.Broken();
            }
            if (more) {
                batch.text.append(reinterpret_cast<const char16_t*>(line.constData()), size_t(line.size()));
                batch.ends.push_back(batch.text.size());
            } else {
                batch.end = true;
            }
            if (batch.end || batch.ends.size() > kBatchLines || qsizetype(batch.text.size()) >= kBatchUnits) {
                std::unique_lock<std::mutex> hold(lock_);
                changed_.wait(hold, [this] { return stop_ || ready_.size() < kBatchesAhead; });
                if (stop_)
                    return;
                const bool end = batch.end;
                ready_.push_back(std::move(batch));
                hold.unlock();
                changed_.notify_all();
                if (end)
                    return;
                batch = Batch();
            }
        }
    }

    modDB::RecordReader& reader_;
    qint16 first_ = 1;
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Batch> ready_; // read, not yet taken
    bool stop_ = false;
    // The batch being taken, on the report's side.
    Batch batch_;
    size_t taken_ = 0;
};

RecordRows::RecordRows(modDB::RecordReader& xReader) : reader_(xReader) {
    const qint32 fields = reader_.FieldCount();
    headings_ = reader_.FieldNamesLine(kTab).split(kTab);
    headings_.resize(fields);
    for (qint32 i = 0; i < fields; ++i)
        alignments_.append(GridAlignment(reader_.FieldAlignment(i)));
    rows_ = 1 + qMax(0, reader_.RecordCount());
    feed_ = std::make_unique<Feed>(reader_);
}

RecordRows::~RecordRows() = default;

void RecordRows::Stop() const {
    line_.clear(); // it may be a view of the feed's memory
    feed_.reset();
    current_ = 0;
}

int RecordRows::ColWidth(int xCol) const {
    return xCol >= 0 && xCol < Cols() ? kColumnWidth : 0;
}

int RecordRows::ColAlignment(int xCol) const {
    return xCol >= 0 && xCol < Cols() ? alignments_[xCol] : kGeneralAlignment;
}

QString RecordRows::TextMatrix(int xRow, int xCol) const {
    if (xCol < 0 || xCol >= Cols() || xRow < 0 || xRow >= rows_)
        return {};
    if (xRow == 0)
        return headings_[xCol];
    if (xRow != current_)
        MoveTo(xRow);
    if (size_t(xCol) >= ends_.size())
        return {};
    const qsizetype start = xCol == 0 ? 0 : ends_[size_t(xCol) - 1] + 1;
    return line_.mid(start, ends_[size_t(xCol)] - start);
}

void RecordRows::MoveTo(int xRow) const {
    if (xRow < current_ || !feed_) {
        line_.clear();
        feed_.reset(); // before the next, which reads the same file from its first record
        feed_ = std::make_unique<Feed>(reader_);
        current_ = 0;
    }
    while (current_ < xRow) {
        if (!feed_->Next(line_, broken_)) {
            line_.clear();
            current_ = xRow;
            break;
        }
        ++current_;
    }
    // The cells as splitting the line at its tabs gives them, without a string made for each
    // cell the report never asks for.
    ends_.clear();
    const QChar* text = line_.constData();
    for (qsizetype i = 0; i < line_.size(); ++i)
        if (text[i] == QLatin1Char('\t'))
            ends_.push_back(i);
    ends_.push_back(line_.size());
    if (progress_)
        progress_(xRow);
}

} // namespace pdbtool
