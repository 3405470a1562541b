// DbSession: open on entry, release without writing on exit unless committed.
#include "pdb/DbSession.h"

#include "pdb/modDB.h"

namespace modDB {

DbSession::DbSession(const QString& xName) {
    Open(xName);
}

DbSession::~DbSession() {
    Release();
}

bool DbSession::Open(const QString& xName) {
    Release();
    if (OpenDatabase(xName) == False)
        return false;
    handle_ = CurrentHandle();
    return true;
}

bool DbSession::IsOpen() const {
    return handle_ != 0 && handle_ == CurrentHandle();
}

void DbSession::Commit() {
    if (!IsOpen()) {
        handle_ = 0;
        return;
    }
    handle_ = 0;
    CloseDatabase();
}

void DbSession::Release() noexcept {
    // A handle that is no longer current was closed or replaced by someone else: not ours to drop.
    if (IsOpen())
        ReleaseDatabase();
    handle_ = 0;
}

} // namespace modDB
