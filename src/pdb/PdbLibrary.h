// The PDB library: our engine for Quillmark table database files. It keeps any
// number of open handles, each with a current record and at most one pending record,
// and reports every outcome by a status value; it never shows anything.
//
// A handle reads and checks the whole file at DbOpen and keeps nothing open on disk; its
// first record is then current. Changes stay with the handle; DbClose writes them all in
// one safe replace of the file (DbRelease drops them). The pending record is a copy made by
// DbAddRecord or DbEditRecord: DbGetField still reads the current record, DbUpdateRecord
// commits the copy, and any move, delete or sort drops it.
#pragma once

#include "pdb/PdbHandle.h"
#include "pdb/PdbRecordList.h"
#include "pdb/PdbStatus.h"
#include "pdb/PdbVariant.h"
#include "pdb/VariantCodec.h"

#include <QString>
#include <QtGlobal>

#include <memory>

namespace pdb {

// Constants of DbOpen.
constexpr qint32 dbOpenReadWrite = 1; // first argument: open for reading and writing (the only mode)
constexpr qint32 dbOpenExisting = 3;  // last constant: open an existing valid file, never create one
// The four zeros between the name and the last constant are reserved filters
// (card, type, creator, version); 0 means "any" and is the only value accepted.

// Constants of DbDeleteRecord.
constexpr qint32 dbDeleteMark = 1;   // set the record's delete bit: it leaves the table but stays in the file
constexpr qint32 dbDeleteRemove = 2; // remove the record from the file

// Selector flags of DbGetField.
constexpr qint32 dbSelTypeName = 0x20000000;
constexpr qint32 dbSelName = 0x40000000;

class PdbLibraryImpl;

class PdbLibrary {
public:
    PdbLibrary();
    ~PdbLibrary();
    PdbLibrary(const PdbLibrary&) = delete;
    PdbLibrary& operator=(const PdbLibrary&) = delete;

    // 1. Opens a file; xHandle is 0 (with dbOK) when the name does not open as a table database.
    qint32 DbOpen(qint32 xAccess, const QString& xName, qint32 xCard, qint32 xType, qint32 xCreator, qint32 xVersion,
                  qint32 xMode, qint32& xHandle);
    // 2. Writes the handle's changes, if any, and finishes it. A handle of 0 is accepted.
    qint32 DbClose(qint32 xHandle);
    qint32 DbRecordCount(qint32 xHandle, qint32& xCount);
    qint32 DbMoveFirst(qint32 xHandle);
    qint32 DbMoveNext(qint32 xHandle);
    // Makes the record with that unique ID current; DbPositionStatus tells whether it exists
    // (no record is current when it does not).
    qint32 DbGoToRecord(qint32 xHandle, qint32 xRecordId);
    qint32 DbAtEnd(qint32 xHandle, qint16& xAtEnd);
    qint32 DbAddRecord(qint32 xHandle);
    qint32 DbEditRecord(qint32 xHandle);
    qint32 DbUpdateRecord(qint32 xHandle);
    qint32 DbRecordId(qint32 xHandle, qint32& xRecordId);
    qint32 DbSetField(qint32 xHandle, qint32 xField, const Variant& xValue);
    // xValue is a receiver: its kind says what is asked for; the value arrives in it. A String
    // receiver with utf8View set gets the stored bytes in utf8 instead of a text in s.
    qint32 DbGetField(qint32 xHandle, qint32 xSelector, Variant& xValue, qint32& xStatus);
    qint32 DbFieldCount(qint32 xHandle, qint32& xCount);
    qint32 DbPositionStatus(qint32 xHandle, qint32& xStatus);
    // Stable ascending sort by the named fields, joined by ", ". xResult nonzero when sorted;
    // 0 with dbOK, and nothing changed, for an unknown, repeated or empty name. Only a new
    // order counts as a change to write. The first record is current afterwards.
    qint32 DbSort(qint32 xHandle, const QString& xSpec, qint32& xResult);
    // Deletes the current record (xDeleted -1) and makes the following one current.
    qint32 DbDeleteRecord(qint32 xHandle, qint32 xMode, qint16& xDeleted);

    // Finishes a handle without writing its changes (a handle replaced without being closed).
    qint32 DbRelease(qint32 xHandle);

    // Records copied out with their unique IDs and attributes, and put back: what an edit
    // history needs to take a change back exactly. A list carries the seed, and a put sets it.
    // Every record of the table, in order, into xList (replacing what it held).
    qint32 DbGetRecords(qint32 xHandle, PdbRecordList& xList);
    // Appends the record with that unique ID to xList and sets the list's seed; xPosition is the
    // record's place in the table, -1 (nothing appended) when there is none.
    qint32 DbGetRecord(qint32 xHandle, qint32 xRecordId, PdbRecordList& xList, qint32& xPosition);
    // Makes xList's records the table (records marked deleted stay); the first one is current.
    qint32 DbPutRecords(qint32 xHandle, const PdbRecordList& xList);
    // Puts each record of xList over the record with its unique ID or, where there is none,
    // inserts it at xPosition (past the last: at the end). The last record put is current.
    qint32 DbPutRecord(qint32 xHandle, const PdbRecordList& xList, qint32 xPosition);
    // Removes the records with the unique IDs of xList's entries (those there are).
    qint32 DbRemoveRecords(qint32 xHandle, const PdbRecordList& xList);

    // The file as the handle read it (its path, stamp and header): equal versions are the same
    // file unchanged. DbClosedVersion: the file as the handle closed or released last left it,
    // written or as read; empty when that close failed to write.
    qint32 DbFileVersion(qint32 xHandle, QByteArray& xVersion);
    qint32 DbClosedVersion(QByteArray& xVersion);

    // A table's design changed whole, and a file put back whole, as an edit history takes them.
    // A copy of the handle's table (its records in order, their data shared, not copied): what a
    // change of its fields starts from.
    qint32 DbCopyTable(qint32 xHandle, std::unique_ptr<PdbTable>& xTable);
    // Makes xTable (the same records laid out to other fields, say) the handle's, header and all;
    // the close encodes it afresh. The first record is current afterwards.
    qint32 DbPutTable(qint32 xHandle, std::unique_ptr<PdbTable> xTable);
    // Makes the file xBytes hold the handle's table; the close writes those bytes as they are,
    // header stamps included. dbErrBadArgument, and nothing changed, when they do not decode.
    qint32 DbPutFile(qint32 xHandle, const QByteArray& xBytes);
    // The bytes of the file as the handle read it.
    qint32 DbFileBytes(qint32 xHandle, QByteArray& xBytes);
    // The bytes the last close wrote; empty when the last close or release wrote nothing.
    qint32 DbClosedFile(QByteArray& xBytes);

private:
    PdbHandle* Get(qint32 xHandle) { return xHandle == recentValue_ && recent_ ? recent_ : Find(xHandle); }
    // Looks the handle up and makes it the recent one; nullptr for an unknown handle.
    PdbHandle* Find(qint32 xHandle);
    void Forget(qint32 xHandle);
    // DbGetField past its inline path: names, type names, and every refusal.
    qint32 GetFieldChecked(qint32 xHandle, qint32 xSelector, Variant& xValue, qint32& xStatus);

    std::unique_ptr<PdbLibraryImpl> d;
    // The handle used last: calls come in long runs on one handle (a read of every field).
    qint32 recentValue_ = 0;
    PdbHandle* recent_ = nullptr;
};

// A value of the current record, the call made for every field of every record: one inline
// read from the handle's field offsets. Anything else takes the checked path.
inline qint32 PdbLibrary::DbGetField(qint32 xHandle, qint32 xSelector, Variant& xValue, qint32& xStatus) {
    PdbHandle* h = xHandle == recentValue_ ? recent_ : nullptr;
    if (h && h->current >= 0 && quint32(xSelector) < quint32(h->t->fields.size())) {
        const quint8 type = h->t->fields[size_t(xSelector)].type;
        if (xValue.Kind() == KindOf(type)) {
            const char* data = h->t->DataOf(h->t->records[size_t(h->current)]);
            DecodeValue(type, data + h->OffsetsOfCurrent()[size_t(xSelector)], xValue);
            return xStatus = dbOK;
        }
    }
    return GetFieldChecked(xHandle, xSelector, xValue, xStatus);
}

} // namespace pdb
