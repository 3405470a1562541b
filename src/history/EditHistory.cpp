// The edit history: steps taken from the access layer's writes, undone and redone as writes.
#include "history/EditHistory.h"

#include "pdb/DbSession.h"
#include "pdb/PdbStatus.h"
#include "platform/RuntimeError.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <unordered_map>

namespace history {

namespace {

QString NameOf(modDB::ChangeKind xKind, qint32 xField) {
    switch (xKind) {
    case modDB::ChangeKind::Add:
        return QStringLiteral("New Record");
    case modDB::ChangeKind::Modify:
        return QStringLiteral("Change of ") + modDB::FieldName(xField);
    case modDB::ChangeKind::Delete:
        return QStringLiteral("Delete Record");
    case modDB::ChangeKind::DeleteAll:
        return QStringLiteral("Delete All");
    case modDB::ChangeKind::Sort:
        return QStringLiteral("Sort");
    case modDB::ChangeKind::Design:
        return QStringLiteral("Design Change");
    case modDB::ChangeKind::DeleteSeveral:
        return QStringLiteral("Delete Records");
    case modDB::ChangeKind::AddSeveral:
        return QStringLiteral("Paste");
    }
    return QString();
}

// The order of xBefore's entries that xIds gives; false when it is their order already.
bool OrderOf(const pdb::PdbRecordList& xBefore, const std::vector<quint32>& xIds, std::vector<quint32>& xOrder) {
    std::unordered_map<quint32, quint32> index;
    index.reserve(xBefore.entries.size());
    for (quint32 i = 0; i < quint32(xBefore.entries.size()); ++i)
        index.emplace(xBefore.entries[i].id, i);
    xOrder.clear();
    xOrder.reserve(xIds.size());
    bool moved = xIds.size() != xBefore.entries.size();
    for (const quint32 id : xIds) {
        const auto it = index.find(id);
        if (it == index.end())
            throw std::runtime_error("a sorted record is not among those before the sort");
        moved = moved || it->second != xOrder.size();
        xOrder.push_back(it->second);
    }
    return moved;
}

} // namespace

EditHistory::EditHistory(qint64 xLimit, QObject* xParent) : QObject(xParent), limit_(xLimit) {}

EditHistory::Scope::Scope(EditHistory& xHistory) : previous_(modDB::SetChangeWatcher(&xHistory)) {}

EditHistory::Scope::~Scope() {
    modDB::SetChangeWatcher(previous_);
}

void EditHistory::Clear() {
    const bool had = !undo_.empty() || !redo_.empty() || trimmed_;
    undo_.clear();
    redo_.clear();
    trimmed_ = false;
    bytes_ = 0;
    if (had)
        emit StepsChanged();
}

void EditHistory::Opened() {
    if (applying_)
        return;
    // What a read brings in from outside (or another file) is no base for the steps kept.
    const QByteArray version = modDB::FileVersion();
    if (version != version_)
        Clear();
    version_ = version;
    written_.clear();
    takingValid_ = false;
    lost_ = false;
}

void EditHistory::Changing(modDB::ChangeKind xKind, qint32 xRecordID, qint32 xField) {
    if (applying_)
        return;
    taking_ = EditStep();
    taking_.kind = xKind;
    taking_.field = xField;
    takingValid_ = false;
    try {
        taking_.name = NameOf(xKind, xField);
        switch (xKind) {
        case modDB::ChangeKind::Add:
        case modDB::ChangeKind::Modify:
        case modDB::ChangeKind::Delete:
            taking_.position = modDB::CopyRecord(xRecordID, taking_.before);
            break;
        case modDB::ChangeKind::DeleteAll:
        case modDB::ChangeKind::Sort:
            modDB::CopyRecords(taking_.before);
            break;
        case modDB::ChangeKind::DeleteSeveral:
            // The whole list, as for a sort: the records left are an order of some of its entries.
            modDB::CopyRecords(taking_.before);
            for (size_t i = 0; i < taking_.before.entries.size(); ++i)
                if (taking_.before.entries[i].id == quint32(xRecordID)) {
                    taking_.position = qint32(i);
                    break;
                }
            break;
        case modDB::ChangeKind::AddSeveral:
            // The seed, and where the new records will start: after every record there is.
            modDB::CopyRecord(-1, taking_.before);
            taking_.position = modDB::RecordCount();
            break;
        case modDB::ChangeKind::Design:
            taking_.fileBefore = modDB::FileBytes();
            break;
        }
        takingValid_ = true;
        peak_ = std::max(peak_, bytes_ + taking_.Bytes());
    } catch (const std::exception&) {
        // A change that cannot be kept (a runtime error, no memory) still happens; Changed
        // then marks the history lost.
    }
}

void EditHistory::Changed(bool xDone, qint32 xRecordID) {
    if (applying_ || !xDone)
        return;
    if (!takingValid_) {
        lost_ = true;
        return;
    }
    takingValid_ = false;
    try {
        switch (taking_.kind) {
        case modDB::ChangeKind::Add:
            taking_.position = modDB::CopyRecord(xRecordID, taking_.after);
            break;
        case modDB::ChangeKind::Modify:
            modDB::CopyRecord(xRecordID, taking_.after);
            break;
        case modDB::ChangeKind::Delete:
        case modDB::ChangeKind::DeleteAll:
        case modDB::ChangeKind::Design: // the bytes after it are those the close writes
            break;
        case modDB::ChangeKind::Sort:
            if (!OrderOf(taking_.before, modDB::RecordIDs(), taking_.order))
                return; // the records were in that order already: nothing is written
            break;
        case modDB::ChangeKind::DeleteSeveral:
            OrderOf(taking_.before, modDB::RecordIDs(), taking_.order);
            break;
        case modDB::ChangeKind::AddSeveral: {
            const std::vector<quint32> ids = modDB::RecordIDs();
            for (size_t i = size_t(qMax(0, taking_.position)); i < ids.size(); ++i)
                modDB::CopyRecord(qint32(ids[i]), taking_.after);
            break;
        }
        }
    } catch (const std::exception&) {
        lost_ = true;
        return;
    }
    peak_ = std::max(peak_, bytes_ + taking_.Bytes());
    written_.push_back(std::move(taking_));
    taking_ = EditStep();
}

void EditHistory::Closed(bool xWritten) noexcept {
    if (applying_)
        return;
    std::vector<EditStep> steps;
    steps.swap(written_);
    takingValid_ = false;
    if (!xWritten)
        return; // nothing reached the file
    const QByteArray version = modDB::ClosedFileVersion();
    if (version.isEmpty())
        return;
    version_ = version;
    if (lost_) {
        lost_ = false;
        Clear();
        return;
    }
    if (steps.empty())
        return;
    // A design change is put back whole: it is kept when it was its database's only change.
    for (EditStep& step : steps)
        if (step.kind == modDB::ChangeKind::Design) {
            step.fileAfter = modDB::ClosedFileBytes();
            if (steps.size() > 1 || step.fileAfter.isEmpty()) {
                Clear();
                return;
            }
        }
    redo_.clear();
    for (EditStep& step : steps)
        undo_.push_back(std::move(step));
    Trim();
    emit StepsChanged();
}

void EditHistory::Trim() {
    bytes_ = 0;
    for (const auto* list : {&undo_, &redo_})
        for (const EditStep& step : *list)
            bytes_ += step.Bytes();
    peak_ = std::max(peak_, bytes_);
    while (bytes_ > limit_ && !undo_.empty()) {
        bytes_ -= undo_.front().Bytes();
        undo_.pop_front();
        trimmed_ = true;
    }
}

bool EditHistory::Undo(const QString& xName, Place& xPlace, QString& xFailure) {
    return Move(undo_, redo_, true, xName, xPlace, xFailure);
}

bool EditHistory::Redo(const QString& xName, Place& xPlace, QString& xFailure) {
    return Move(redo_, undo_, false, xName, xPlace, xFailure);
}

bool EditHistory::Move(std::deque<EditStep>& xFrom, std::deque<EditStep>& xTo, bool xBackward, const QString& xName,
                       Place& xPlace, QString& xFailure) {
    xFailure.clear();
    if (xFrom.empty())
        return false;
    applying_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{applying_};
    modDB::DbSession session;
    if (!session.Open(xName)) {
        xFailure = pdb::DbStatusText(QFileInfo::exists(xName + QStringLiteral(".pdb")) || QFileInfo::exists(xName)
                                         ? pdb::dbErrChanged
                                         : pdb::dbErrGone);
        return false;
    }
    // Written over a file someone else changed, the step would undo their change too.
    if (modDB::FileVersion() != version_) {
        xFailure = pdb::DbStatusText(pdb::dbErrChanged);
        return false; // the session drops the handle, writing nothing
    }
    try {
        xPlace = xFrom.back().Apply(xBackward);
        session.Commit();
    } catch (const platform::RuntimeError& error) {
        xFailure = error.description;
        return false;
    }
    version_ = modDB::ClosedFileVersion();
    xTo.push_back(std::move(xFrom.back()));
    xFrom.pop_back();
    emit StepsChanged();
    return true;
}

} // namespace history
