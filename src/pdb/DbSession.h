// DbSession: the current database for one scope. It opens the file, and when the scope ends
// without Commit (an early return or an error) it drops the handle without writing anything.
#pragma once

#include <QString>
#include <QtGlobal>

namespace modDB {

class DbSession {
public:
    DbSession() = default;
    // Opens xName as modDB::OpenDatabase does; IsOpen tells whether it opened.
    explicit DbSession(const QString& xName);
    ~DbSession();
    DbSession(const DbSession&) = delete;
    DbSession& operator=(const DbSession&) = delete;

    // Opens xName (dropping what this session held); true when it opened.
    bool Open(const QString& xName);
    bool IsOpen() const;
    // Closes the database, writing its changes; raises platform::RuntimeError when the write
    // fails. The session holds nothing afterwards in every case.
    void Commit();
    // Drops the database and its changes without writing; never fails.
    void Release() noexcept;

private:
    qint32 handle_ = 0;
};

} // namespace modDB
