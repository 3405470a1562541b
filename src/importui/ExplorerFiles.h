// Whether a database is shown in an explorer window of the same document area, told by the
// file's identity, so that a window that makes a file does not replace one the user has open.
#pragma once

#include <QString>

class QMdiSubWindow;

namespace importui {

// True when an explorer window in xWindow's document area shows the file xPath leads to.
bool ShownInExplorer(const QMdiSubWindow* xWindow, const QString& xPath);

// The message that refuses xPath as the new database's name.
QString ShownInExplorerMessage(const QString& xPath);

} // namespace importui
