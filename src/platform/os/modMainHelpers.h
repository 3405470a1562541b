// The start-up module's helpers that other subsystems use (the recent-files menu shortens paths,
// report headers print the user name). They live in the platform core so that the explorer and
// the printing code reach them without depending on the shell; the shell's modMain.h includes them.
#pragma once

#include <QChar>
#include <QString>

namespace modMain {

// The system folder ending in a separator, or the empty text when the system gives none.
QString SystemDirectory();

// The part of xText before its first NUL character.
QString StripNull(const QString& xText);

// Removes trailing spaces, then appends "\" unless the text ends in "/" or "\".
void AddPathSeparator(QString& xPath);

// The login name of the current user, or the empty text when it cannot be read.
QString UserName();

// A path of more than 20 characters cut to "..\.." (or "../..") and its last two components,
// using the platform's separator; the empty text when it cannot be cut.
QString ShortenPath(const QString& xPath);

// The same with a given separator, so both platforms' forms can be checked anywhere.
QString ShortenPath(const QString& xPath, QChar xSeparator);

} // namespace modMain
