// The explorer's recent-files list: up to ten file names in the settings store ("Quillmark",
// section "Recents", keys "PDB1".."PDB10", newest first) and this window's File-menu entries.
#include "explorer/frmMantenimiento.h"

#include "pdb/TextForms.h"
#include "platform/AppContext.h"
#include "platform/SettingsStore.h"
#include "platform/os/modMainHelpers.h"

#include <QAction>
#include <QMenu>

namespace {

const QString kApp = QStringLiteral("Quillmark");
const QString kSection = QStringLiteral("Recents");
constexpr int kMaxRecents = 10;

QString RecentKey(int xNumber) {
    return QStringLiteral("PDB") + QString::number(xNumber);
}

QString ReadRecent(platform::ISettingsStore& xStore, int xNumber) {
    return xStore.GetSetting(kApp, kSection, RecentKey(xNumber), QString());
}

} // namespace

void frmMantenimiento::LoadRecentsMenu() {
    for (qsizetype i = mnufileRecents.size() - 1; i >= 1; --i) {
        QAction* item = mnufileRecents.takeAt(i);
        mnufile->removeAction(item);
        item->deleteLater(); // the rebuild may run while an item's own signal is being delivered
    }
    // With no store there is no list: the window shows no entries.
    if (platform::ISettingsStore* store = platform::App().settings) {
        // Readers stop at the first empty value; the list is never longer than ten, but a store
        // written by hand may hold more, and those are shown too.
        for (int n = 1;; ++n) {
            const QString value = ReadRecent(*store, n);
            if (value.isEmpty())
                break;
            if (textforms::TrimSpaces(value).isEmpty())
                continue; // blanks only: skipped, and the later entries keep their numbers
            // A "&" in the path is doubled so it shows as itself instead of marking an accelerator.
            QString label = modMain::ShortenPath(value);
            label.replace(QLatin1Char('&'), QStringLiteral("&&"));
            QAction* item = mnufile->addAction(QLatin1Char('&') + QString::number(n) + label);
            item->setData(value);
            const qsizetype index = mnufileRecents.size();
            connect(item, &QAction::triggered, this, [this, index] { mnufileRecents_Click(int(index)); });
            mnufileRecents.append(item);
        }
    }
    mnufileRecents[0]->setVisible(false);
}

void frmMantenimiento::AddToRecents() {
    platform::ISettingsStore* store = platform::App().settings;
    if (!store)
        return;
    const QString& opened = fileShown_;
    if (ReadRecent(*store, 1) == opened)
        return; // already the newest entry: nothing changes, not even the menu
    for (int n = kMaxRecents - 1; n >= 1; --n) {
        const QString value = ReadRecent(*store, n);
        if (!value.isEmpty())
            store->SaveSetting(kApp, kSection, RecentKey(n + 1), value);
    }
    store->SaveSetting(kApp, kSection, RecentKey(1), opened);
    LoadRecentsMenu();
}
