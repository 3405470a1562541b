// EditHistory: undo and redo of one window's changes to its database file. While the window's
// commands run it watches the access layer's writes and keeps each change that reaches the file
// as a step; an undo or redo is a write of its own, refused when the file is no longer the one
// the window last read or wrote. The steps it keeps are bounded in memory, oldest dropped first.
#pragma once

#include "history/EditStep.h"
#include "pdb/modDB.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <deque>
#include <vector>

namespace history {

class EditHistory : public QObject, public modDB::ChangeWatcher {
    Q_OBJECT
public:
    static constexpr qint64 kDefaultLimit = qint64(64) * 1024 * 1024;
    using Place = EditStep::Place;

    explicit EditHistory(qint64 xLimit = kDefaultLimit, QObject* xParent = nullptr);

    // Makes the history the access layer's watcher for the scope's life (a command's run).
    class Scope {
    public:
        explicit Scope(EditHistory& xHistory);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        modDB::ChangeWatcher* previous_;
    };

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // What the next undo or redo takes back or makes again; empty when there is none.
    QString UndoName() const { return undo_.empty() ? QString() : undo_.back().name; }
    QString RedoName() const { return redo_.empty() ? QString() : redo_.back().name; }
    // Older steps were dropped to stay within the bound.
    bool Trimmed() const { return trimmed_; }
    // Memory the steps hold now, and the most they held at once (a step being taken included).
    qint64 Bytes() const { return bytes_; }
    qint64 PeakBytes() const { return peak_; }
    void Clear();

    // Takes the last change back (or makes the last undone one again) by writing the file xName
    // names, opened as modDB opens it. False with the reason in xFailure when there is nothing to
    // do, when the file changed since this history last read or wrote it, or when the write
    // fails: the file and the history are then as they were.
    bool Undo(const QString& xName, Place& xPlace, QString& xFailure);
    bool Redo(const QString& xName, Place& xPlace, QString& xFailure);

signals:
    // The steps or their names changed: menus follow.
    void StepsChanged();

private:
    void Opened() override;
    void Changing(modDB::ChangeKind xKind, qint32 xRecordID, qint32 xField) override;
    void Changed(bool xDone, qint32 xRecordID) override;
    void Closed(bool xWritten) noexcept override;

    bool Move(std::deque<EditStep>& xFrom, std::deque<EditStep>& xTo, bool xBackward, const QString& xName,
              Place& xPlace, QString& xFailure);
    void Trim();
    void Drop();

    qint64 limit_;
    std::deque<EditStep> undo_;     // oldest first
    std::deque<EditStep> redo_;     // the next to redo last
    QByteArray version_;            // the file as this history last read or wrote it
    std::vector<EditStep> written_; // changes of the open database, kept once its close writes them
    EditStep taking_;               // the change under way
    bool takingValid_ = false;
    bool lost_ = false;     // a change of the open database could not be kept: the steps before it no longer fit
    bool applying_ = false; // an undo or redo of our own is writing
    bool trimmed_ = false;
    qint64 bytes_ = 0;
    qint64 peak_ = 0;
};

} // namespace history
