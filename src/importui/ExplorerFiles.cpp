// The explorer windows of a document area, and the files they show.
#include "importui/ExplorerFiles.h"

#include "explorer/frmMantenimiento.h"
#include "safefile/TargetRules.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace importui {

// Looks through the subwindows of xWindow's document area for an explorer that shows the file
// xPath leads to, and words the refusal that goes with it. Without a window or an area the answer
// is false; an explorer with no file name is passed over.
bool ShownInExplorer(const QMdiSubWindow* xWindow, const QString& xPath) {
    const QMdiArea* area = xWindow ? xWindow->mdiArea() : nullptr;
    if (!area)
        return false;
    for (const QMdiSubWindow* child : area->subWindowList()) {
        const auto* explorer = qobject_cast<const frmMantenimiento*>(child->widget());
        if (explorer && !explorer->FileShown().isEmpty() && safefile::SameFile(explorer->FileShown(), xPath))
            return true;
    }
    return false;
}

QString ShownInExplorerMessage(const QString& xPath) {
    return QStringLiteral("%1 is open in an explorer window; close it there or give the database another name")
        .arg(xPath);
}

} // namespace importui
