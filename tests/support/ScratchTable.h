// One table file in its own temporary folder for a test, written from a fixture; when it goes
// it undoes what tests do to a file (write faults, read-only permissions).
#pragma once

#include "fixtures/PdbFixture.h"
#include "fixtures/TempDir.h"

#include <QByteArray>
#include <QString>

namespace support {

class ScratchTable {
public:
    // Writes xFixture as <xName>.pdb; IsValid tells whether it was written.
    explicit ScratchTable(const PdbFixture& xFixture, const QString& xName = QStringLiteral("table"));
    ~ScratchTable();
    ScratchTable(const ScratchTable&) = delete;
    ScratchTable& operator=(const ScratchTable&) = delete;

    bool IsValid() const { return !original_.isEmpty(); }
    // The name without ".pdb", as the explorer hands it on.
    QString Pdb() const { return file_.chopped(4); }
    QString File() const { return file_; }
    // The bytes as written, and as they are now.
    QByteArray Original() const { return original_; }
    QByteArray Bytes() const { return TempDir::ReadAll(file_); }
    const TempDir& Folder() const { return dir_; }

private:
    TempDir dir_;
    QString file_;
    QByteArray original_;
};

} // namespace support
