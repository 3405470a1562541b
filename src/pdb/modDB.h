// modDB, the access layer: the only code that talks to the PDB library. It keeps the
// process's one current database handle and turns typed field values into text and back.
#pragma once

#include "pdb/PdbRecordList.h"
#include "pdb/design/TableDesign.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace textforms {
struct LocaleForms;
}

namespace modDB {

// Boolean results are 16-bit: -1 for true, 0 for false.
using Boolean = qint16;
constexpr Boolean True = -1;
constexpr Boolean False = 0;

// The handle of the current database; 0 when none is current.
qint32 CurrentHandle();

// The file a database name stands for: xName itself when it names an existing file (a folder
// is none), else xName + ".pdb", else that name with its extension in another letter case;
// empty when none of them is there.
QString DatabaseFileName(const QString& xName);
// Opens the file DatabaseFileName gives for xName. A handle still current is released without
// writing its changes.
Boolean OpenDatabase(const QString& xName);
// The name of the file the current handle was opened from (whichever of the tries gave it);
// empty when no database is current.
QString CurrentFileName();
// Why OpenDatabase(xName) finds no table, read from the file as OpenDatabase would try it:
// "Invalid at offset N: <the first rule the file breaks>", what stands at the name when it is
// no regular file ("It is a folder, not a regular file"), or why it cannot be read. Empty when
// there is nothing to tell (no file at either name, or a file that reads as a table).
QString OpenFailureReason(const QString& xName);
// False when the current database's file, or its folder, cannot be written (a change would be
// refused at close); true when none is current.
bool CurrentFileWritable();
// The database's lock held by a window or command that puts a new file in place of xPath
// (which need not exist yet), as the engine's writes take it: while it lives, no engine write
// of that file comes between. Take() waits as the engine does; false, with the engine's text
// for the reason after "<xPath>: " in xError, when it is not taken. Without the folder there is
// nothing to lock, and the writer then tells the folder is missing.
class ReplacementLock {
public:
    ReplacementLock();
    ~ReplacementLock();
    ReplacementLock(const ReplacementLock&) = delete;
    ReplacementLock& operator=(const ReplacementLock&) = delete;
    bool Take(const QString& xPath, QString& xError);
    // Lets the lock go (as the end of the object's life does).
    void Release();

private:
    struct Held;
    std::unique_ptr<Held> held_;
};

// Closes the current handle (also when it is 0), writing its changes; raises
// platform::RuntimeError when the write fails. CurrentHandle is 0 afterwards in every case.
void CloseDatabase();
// Drops the current handle and its changes without writing anything; never fails.
void ReleaseDatabase() noexcept;

// Reads the first record when xFirst is nonzero (and clears it), else the next one.
// Returns the record's identifier and its line, or -1 and an empty line past the last.
qint32 ReadRecordLine(qint16& xFirst, QString& xLine, const QString& xDelimiter);
// As ReadRecordLine, the line given as a view of this module's own buffer, valid until the next
// read: for a caller that copies it anyway (the records grid).
qint32 ReadRecordLineView(qint16& xFirst, QStringView& xLine, const QString& xDelimiter);
// A table read from its file a record at a time, beside the current database and without the
// engine's handle: for a command that reads the records in order and changes nothing (the
// print), so a table of any size costs its record list and a buffer, never the whole file.
class RecordReader {
public:
    RecordReader();
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // Opens the file DatabaseFileName gives for xName and checks all of it, as OpenDatabase
    // does; false when there is none or it does not hold a valid table. With xCheckAsRead only
    // its head is checked here and each record as it is read (ReadRecordLine raises at a broken
    // one, and Broken() tells it): the file is read once.
    bool Open(const QString& xName, bool xCheckAsRead = false);
    // The last read met a record that breaks a rule of the format.
    bool Broken() const;
    // The file opened; empty when none is.
    QString FileName() const;
    qint32 FieldCount() const;
    QString FieldNamesLine(const QString& xDelimiter) const;
    QString FieldName(qint32 xIndex) const;
    // 1 for a "String" field, 0 for any other.
    qint32 FieldAlignment(qint32 xIndex) const;
    qint32 RecordCount() const;
    // For the export: every record's line from the first in one pass, in UTF-8, each followed by
    // "\r\n" and formed as ReadRecordLine forms it with the one-byte xDelimiter, except that with
    // xCommaFile a comma file's quoting applies: each String value between double quotes with
    // every quote inside doubled, and any other value holding a comma, a double quote or a line
    // break quoted the same way. The lines reach xWrite in blocks of about 256 KB, with the
    // number of records formed so far. Returns the number of records, or -1 when none is open
    // or xWrite returns false; raises platform::RuntimeError as ReadRecordLine does.
    qint64 WriteLinesUtf8(char xDelimiter, bool xCommaFile,
                          const std::function<bool(std::string_view, qint64)>& xWrite);
    // As ReadRecordLine, over this reader's table: the same lines for the same records. Raises
    // platform::RuntimeError when the file can no longer be read or a record breaks a rule.
    qint32 ReadRecordLine(qint16& xFirst, QString& xLine, const QString& xDelimiter);

    // While one lives, the reader forms its lines with the locale's forms of the thread that made
    // it, whose caches no other thread writes to: for a thread that reads the records on behalf
    // of the one that opened the reader, which must not read meanwhile.
    class ThreadForms {
    public:
        explicit ThreadForms(RecordReader& xReader);
        ~ThreadForms();
        ThreadForms(const ThreadForms&) = delete;
        ThreadForms& operator=(const ThreadForms&) = delete;

    private:
        RecordReader& reader_;
        const textforms::LocaleForms* saved_ = nullptr;
    };

private:
    struct State;
    std::unique_ptr<State> d_;
};

// Converts xValue to the field's type and stores it; the record's identifier, or -1.
qint32 WriteFieldValue(qint32 xRecordID, qint32 xNroCampo, const QString& xValue);
QString FieldNamesLine(const QString& xDelimiter);
qint32 FieldCount();
Boolean DeleteRecord(qint32 xRecordID);
void DeleteAllRecords();
void AddDefaultRecord();
QString FieldTypeName(qint32 xIndex);
QString FieldName(qint32 xIndex);
// 1 for a "String" field, 0 for any other.
qint32 FieldAlignment(qint32 xIndex);
qint32 RecordCount();
// xSpec: field names in order of precedence, joined by ", ".
Boolean SortDatabase(const QString& xSpec);
// Deletes the records with those identifiers, as one change; True when every one was there.
Boolean DeleteRecords(const std::vector<qint32>& xRecordIDs);
// Appends one record per entry of xRecords, whose texts are the values of the fields in
// order, each converted by its field's type as WriteFieldValue converts it, as one change.
// When a value does not convert (or the entry has not one value for each field), nothing is
// changed: False, with xBadRecord the entry's index and xBadField the field's (the first
// missing or extra one when the count is wrong).
Boolean AddRecords(const QList<QStringList>& xRecords, qint32& xBadRecord, qint32& xBadField);

// What the explorer needs to say what happened to its file and to show what it holds.

// True when the current database holds a record with that identifier.
Boolean RecordExists(qint32 xRecordID);
// One field of a record as ReadRecordLine gives it with a tab delimiter; empty when there is
// no such record or field.
QString FieldText(qint32 xRecordID, qint32 xNroCampo);
// Why the last WriteFieldValue returned -1 when the PDB library refused the change for the
// file's sake (read-only, changed by another program, locked, not written) or for the
// record's size: the library's own text. Empty after a success or when the value was at fault.
QString WriteFailure();

// Every change to records goes through the write operations above (WriteFieldValue,
// DeleteRecord, DeleteAllRecords, AddDefaultRecord, SortDatabase, DeleteRecords, AddRecords,
// ChangeDesign). A watcher, such as an edit history, is told of each, and of the opens and
// closes around them.
enum class ChangeKind { Add, Modify, Delete, DeleteAll, Sort, Design, DeleteSeveral, AddSeveral };

class ChangeWatcher {
public:
    virtual ~ChangeWatcher() = default;
    // A database became current.
    virtual void Opened() = 0;
    // A write operation is about to change the current database: xRecordID and xField name the
    // record and field of a Modify, the record of a Delete, the first record of a DeleteSeveral.
    virtual void Changing(ChangeKind xKind, qint32 xRecordID, qint32 xField) = 0;
    // The operation announced last has ended: xDone when it changed the records; xRecordID is
    // the record added or changed.
    virtual void Changed(bool xDone, qint32 xRecordID) = 0;
    // The current database was closed: its changes written (xWritten), or dropped.
    virtual void Closed(bool xWritten) noexcept = 0;
};
// A copy of the current table (its records in order, their data shared with it): what a design
// window tries its changes on before any is made.
std::unique_ptr<pdb::PdbTable> CopyTable();
// Makes the changes to the current table's fields (design::TableDesign::Apply) and the result
// the table the close writes. False, and nothing changed, when they cannot be made: xResult's
// reasons tell why. Raises platform::RuntimeError when the file may not be written.
bool ChangeDesign(const std::vector<design::FieldChange>& xChanges, design::DesignResult& xResult);

// Sets the watcher (nullptr for none); returns the one set before.
ChangeWatcher* SetChangeWatcher(ChangeWatcher* xWatcher);

// What an edit history takes out of the current database and puts back, unwatched.
// Every record in order, with the seed of unique IDs.
void CopyRecords(pdb::PdbRecordList& xList);
// Appends the record with that identifier to xList and sets its seed; the record's place in
// the table, or -1 when there is no such record.
qint32 CopyRecord(qint32 xRecordID, pdb::PdbRecordList& xList);
// The identifiers of the records in order; the first record is current afterwards.
std::vector<quint32> RecordIDs();
// Makes xList the table's records.
void PutRecords(const pdb::PdbRecordList& xList);
// Puts xList's records over those with their identifiers, or inserts them at xPosition.
void PutRecord(const pdb::PdbRecordList& xList, qint32 xPosition);
// Removes the records with xList's identifiers and sets its seed.
void RemoveRecords(const pdb::PdbRecordList& xList);
// The file of the current database as it was read; equal texts are the same file unchanged.
QByteArray FileVersion();
// The file as the database closed last left it (written or as read); empty when its write failed.
QByteArray ClosedFileVersion();
// A design change is taken back and made again whole: the bytes of the current file as read,
// the bytes the last close wrote (empty when it wrote nothing), and a file's bytes made the
// current table, which the close writes as they are.
QByteArray FileBytes();
QByteArray ClosedFileBytes();
void PutFile(const QByteArray& xBytes);

} // namespace modDB
