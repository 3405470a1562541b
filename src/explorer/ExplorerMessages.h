// Messages about the file shown and the values a field takes, shared by the explorer window,
// its update dialog and its paste.
#pragma once

#include "pdb/modDB.h"

#include <QFileInfo>
#include <QLocale>
#include <QString>

namespace explorer {

inline const QString kFileDoesNotExist = QStringLiteral("The selected file does not exist");
inline const QString kFileIsNotPdb = QStringLiteral("The selected file is not a PDB");
// What a window says of a database name that leads to no regular file: that nothing is there,
// or that what is there is no PDB and what it is (a folder, a named pipe, a device, a socket), as
// the access layer tells it.
inline QString NoRegularFileMessage(const QString& xName) {
    const QString why = QFileInfo::exists(xName) ? modDB::OpenFailureReason(xName) : QString();
    return why.isEmpty() ? kFileDoesNotExist : kFileIsNotPdb + QStringLiteral("\r\n") + why;
}
inline const QString kRecordNotInFile = QStringLiteral("The record is no longer in the file.");

// What a field of each type holds, told after a value that does not convert to it.
inline QString WhatTypeHolds(const QString& xType) {
    if (xType == u"Byte")
        return QStringLiteral("A Byte holds whole numbers from 0 to 255.");
    if (xType == u"Int")
        return QStringLiteral("An Int holds whole numbers from -32,768 to 32,767.");
    if (xType == u"Long")
        return QStringLiteral("A Long holds whole numbers from -2,147,483,648 to 2,147,483,647.");
    if (xType == u"Single")
        return QStringLiteral("A Single holds numbers from -3%1402823E+38 to 3%1402823E+38, to seven digits.")
            .arg(QLocale().decimalPoint());
    if (xType == u"Double")
        return QStringLiteral("A Double holds numbers from -1%1797693134862316E+308 to 1%1797693134862316E+308, to "
                              "fifteen digits.")
            .arg(QLocale().decimalPoint());
    if (xType == u"Date")
        return QStringLiteral("A Date holds a date and time from the year 100 to the year 9999, written as the "
                              "grid shows them.");
    if (xType == u"Boolean")
        return QStringLiteral("A Boolean holds True or False.");
    if (xType == u"String")
        return QStringLiteral("A String holds text without control characters.");
    return QString();
}

} // namespace explorer
