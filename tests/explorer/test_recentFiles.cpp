// The explorer's recent-files list: what opening files stores under "Recents", the File-menu
// entries built from it, and reopening an entry, on an in-memory settings store.
#include "explorer/frmMantenimiento.h"

#include "fixtures/PdbFixture.h"
#include "fixtures/TempDir.h"
#include "pdb/modDB.h"
#include "platform/AppContext.h"
#include "platform/MessageBox.h"
#include "platform/SettingsStore.h"
#include "support/MemorySettingsStore.h"
#include "support/ScriptedMessageBox.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace {

// Both names must be the ones the window itself saves under, or the tests would look at keys it
// does not use.
const QString kApp = QStringLiteral("Quillmark");
const QString kSection = QStringLiteral("Recents");

// Keys are numbered from 1, with PDB1 for the newest file.
QString Key(int xNumber) {
    return QStringLiteral("PDB") + QString::number(xNumber);
}

// Keys 1..11 as stored, trailing never-written keys left out.
QStringList Stored(platform::ISettingsStore& xStore) {
    QStringList values;
    // The window keeps ten files. Reading one key more lets an eleventh value show up in the
    // result and fail the comparison.
    for (int n = 1; n <= 11; ++n)
        values.append(xStore.GetSetting(kApp, kSection, Key(n), QString()));
    // Empty values are cut from the end only, so a gap between two stored files stays visible as
    // an empty text.
    while (!values.isEmpty() && values.last().isEmpty())
        values.removeLast();
    return values;
}

// Item 0 is the hidden template, so the entries begin at index 1.
QStringList Captions(const frmMantenimiento& xWindow) {
    QStringList captions;
    for (qsizetype i = 1; i < xWindow.mnufileRecents.size(); ++i)
        captions.append(xWindow.mnufileRecents[i]->text());
    return captions;
}

// The full path is kept in the action's data, since the caption may be shortened and cannot serve
// to open the file.
QStringList Tags(const frmMantenimiento& xWindow) {
    QStringList tags;
    for (qsizetype i = 1; i < xWindow.mnufileRecents.size(); ++i)
        tags.append(xWindow.mnufileRecents[i]->data().toString());
    return tags;
}

// The entries are the File menu's own last items (above the separator that leads to the main
// window's commands), visible and in order, after the hidden template; with no entries the last
// visible item of the window's own is the separator before the template.
void CheckMenuShape(const frmMantenimiento& xWindow) {
    // The checks here return from this helper when they fail, not from the calling test. The
    // failure is still recorded.
    QList<QAction*> items = xWindow.mnufile->actions();
    items = items.mid(0, items.indexOf(xWindow.mnufileFrameCommands));
    // The template is part of mnufileRecents but is not an entry, hence the 1 taken off.
    const qsizetype entries = xWindow.mnufileRecents.size() - 1;
    QVERIFY(!xWindow.mnufileRecents[0]->isVisible());
    // With three entries this takes the last four items: the template and the three entries.
    // Comparing them with mnufileRecents checks place and order at once.
    QCOMPARE(items.mid(items.size() - entries - 1), xWindow.mnufileRecents);
    for (qsizetype i = 1; i <= entries; ++i)
        QVERIFY(xWindow.mnufileRecents[i]->isVisible());
    // The hidden template has to be passed over, so the last visible item is searched for and not
    // simply taken from the end.
    QAction* lastVisible = nullptr;
    for (QAction* item : items)
        if (item->isVisible())
            lastVisible = item;
    QVERIFY(lastVisible);
    if (entries == 0)
        QVERIFY(lastVisible->isSeparator());
    else
        QCOMPARE(lastVisible, xWindow.mnufileRecents.last());
}

} // namespace

// Each data row gets a new, empty settings store, while the temporary folder and its tables are
// shared by the whole run. The windows are local to the tests, so they are gone before init
// replaces the store they used.
class TestRecentFiles : public QObject {
    Q_OBJECT

private:
    TempDir dir_;
    platform::ScriptedMessageBox boxes_;
    // Owned by this class: init deletes the old store and cleanupTestCase the last one.
    platform::MemorySettingsStore* store_ = nullptr;

    // A small valid table named xName in the temporary folder; returns its path.
    QString Table(const QString& xName) {
        const QString path = dir_.Path(xName);
        // A table made by an earlier test is used again. The tests here open these files without
        // changing them, so its content still fits.
        if (!QFileInfo::exists(path)) {
            PdbFixture fixture;
            fixture.AddField(QStringLiteral("Name"), PdbFixture::String);
            fixture.AddRecord({xName});
            if (!fixture.Save(path))
                return QString();
        }
        return path;
    }

    // The label of a file in the temporary folder: longer than 20 characters, so cut to
    // "../..", the folder's name and the file name.
    QString Label(const QString& xName) const {
        // In a folder named tmpX, the label of a.pdb is "../../tmpX/a.pdb".
        return QStringLiteral("../../") + QFileInfo(dir_.Path(QString())).fileName() + QLatin1Char('/') + xName;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.IsValid());
        // Label relies on this. Were the path 20 characters or less, the window would show it
        // whole and the expected captions would be wrong.
        QVERIFY(dir_.Path(QStringLiteral("a.pdb")).size() > 20);
        platform::App().messageBox = &boxes_;
    }

    void init() {
        boxes_.calls.clear();
        boxes_.answers.clear();
        delete store_;
        store_ = new platform::MemorySettingsStore;
        // This also puts a store back after the test that runs with none.
        platform::App().settings = store_;
    }

    // Runs after each data row. Handle 0 means that no database was left open by the window.
    void cleanup() { QCOMPARE(modDB::CurrentHandle(), 0); }

    void cleanupTestCase() {
        // The pointer is cleared before the store is deleted, so the application context is not
        // left pointing at freed memory.
        platform::App().settings = nullptr;
        delete store_;
        store_ = nullptr;
    }

    void firstUseThenOneOpen() {
        frmMantenimiento window;
        QCOMPARE(window.mnufileRecents.size(), 1);
        QCOMPARE(window.mnufileRecents[0]->text(), QStringLiteral("&Recent Files"));
        CheckMenuShape(window);

        const QString a = Table(QStringLiteral("a.pdb"));
        window.OpenPDB(a);
        QCOMPARE(boxes_.calls.size(), 0);
        QCOMPARE(Stored(*store_), QStringList({a}));
        // The one key shows that unused places are not written as empty values.
        QCOMPARE(store_->values.keys(), QStringList({QStringLiteral("Quillmark/Recents/PDB1")}));
        QCOMPARE(Captions(window), QStringList({QStringLiteral("&1") + Label(QStringLiteral("a.pdb"))}));
        QCOMPARE(Tags(window), QStringList({a}));
        CheckMenuShape(window);
    }

    // Files opened in turn (by name in the folder) and the stored list they leave, newest first.
    void opensInTurn_data() {
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("stored");
        // Turns letters into file names: "ab" becomes a.pdb and b.pdb.
        const auto names = [](const QString& xLetters) {
            QStringList list;
            for (QChar letter : xLetters)
                list.append(QString(letter) + QStringLiteral(".pdb"));
            return list;
        };
        QTest::newRow("A, B, C") << names(QStringLiteral("abc")) << names(QStringLiteral("cba"));
        // The list is c, b, a before the last open. Then a goes on top and its older place stays,
        // which gives a, c, b, a.
        QTest::newRow("A again keeps its older copy") << names(QStringLiteral("abca")) << names(QStringLiteral("acba"));
        // The second b is already the newest, so the list stays b, a.
        QTest::newRow("newest again collapses") << names(QStringLiteral("abb")) << names(QStringLiteral("ba"));
        // Paths are compared with regard to letter case, so K.pdb is added above k.pdb.
        QTest::newRow("other letter case is another file")
            << names(QStringLiteral("kK")) << names(QStringLiteral("Kk"));
        // Opening k pushes a out of the tenth place. In the next row l pushes out b as well.
        QTest::newRow("eleven keep the last ten")
            << names(QStringLiteral("abcdefghijk")) << names(QStringLiteral("kjihgfedcb"));
        QTest::newRow("twelve keep the last ten")
            << names(QStringLiteral("abcdefghijkl")) << names(QStringLiteral("lkjihgfedc"));
    }

    void opensInTurn() {
        QFETCH(QStringList, opened);
        QFETCH(QStringList, stored);
        frmMantenimiento window;
        for (const QString& name : opened)
            window.OpenPDB(Table(name));
        QCOMPARE(boxes_.calls.size(), 0);
        QStringList expectedPaths, expectedCaptions;
        for (qsizetype i = 0; i < stored.size(); ++i) {
            expectedPaths.append(dir_.Path(stored[i]));
            // The number counts from 1 while the list counts from 0. The tenth caption begins with
            // "&10", where Qt takes the 1 as the shortcut key.
            expectedCaptions.append(QLatin1Char('&') + QString::number(i + 1) + Label(stored[i]));
        }
        QCOMPARE(Stored(*store_), expectedPaths);
        QCOMPARE(Tags(window), expectedPaths);
        QCOMPARE(Captions(window), expectedCaptions);
        CheckMenuShape(window);
    }

    void reopeningTheNewestChangesNothing() {
        frmMantenimiento window;
        window.OpenPDB(Table(QStringLiteral("a.pdb")));
        window.OpenPDB(Table(QStringLiteral("b.pdb")));
        // The store counts its writes, so an equal count later shows that the same values were not
        // written again either.
        const int saves = store_->saves;
        const QList<QAction*> items = window.mnufileRecents;
        window.OpenPDB(Table(QStringLiteral("b.pdb")));
        QCOMPARE(store_->saves, saves);
        QCOMPARE(window.mnufileRecents, items); // the same items: the menu was not rebuilt
    }

    // A click on an entry opens its file and leaves the list and the menu as they were; the
    // entry whose file is gone says so and stays.
    void clickOnEntry_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<bool>("gone");
        QTest::newRow("entry 3") << 3 << false;
        QTest::newRow("entry 1") << 1 << false;
        QTest::newRow("entry 4, the oldest") << 4 << false;
        QTest::newRow("entry 2, file gone") << 2 << true;
    }

    void clickOnEntry() {
        QFETCH(int, entry);
        QFETCH(bool, gone);
        const QString gonePath = dir_.Path(QStringLiteral("gone.pdb"));
        // Newest first, as the window stores them. In the "gone" row the second place names a file
        // that is never created.
        const QStringList stored = {Table(QStringLiteral("d.pdb")), gone ? gonePath : Table(QStringLiteral("c.pdb")),
                                    Table(QStringLiteral("b.pdb")), Table(QStringLiteral("a.pdb"))};
        // The values must be stored before the window exists, because it builds its entries when
        // it is constructed.
        for (qsizetype i = 0; i < stored.size(); ++i)
            store_->SaveSetting(kApp, kSection, Key(int(i + 1)), stored[i]);
        // Taken after the loop above, whose own saves count too.
        const int saves = store_->saves;

        frmMantenimiento window;
        const QList<QAction*> items = window.mnufileRecents;
        // The template and four entries.
        QCOMPARE(items.size(), 5);
        items[entry]->trigger(); // as the menu does, through the item's own connection
        // The path goes into the text box even when the file is gone. Entry n belongs to stored[n
        // - 1], because index 0 of the items is the template.
        QCOMPARE(window.txtArchivoPDB->text(), stored[entry - 1]);
        if (gone) {
            QCOMPARE(boxes_.calls.size(), 1);
            QCOMPARE(boxes_.calls[0].text, QStringLiteral("The selected file does not exist"));
            QCOMPARE(window.CurrentPDB(), QString());
        } else {
            QCOMPARE(boxes_.calls.size(), 0);
            QCOMPARE(window.FileShown(), stored[entry - 1]);
        }
        // Opening through an entry does not move the file to the top, unlike OpenPDB with a file
        // that is not the newest.
        QCOMPARE(Stored(*store_), stored);
        QCOMPARE(store_->saves, saves);
        QCOMPARE(window.mnufileRecents, items);
        QCOMPARE(Tags(window), stored);
    }

    // Stored values (index 0 is key 1; an empty text is a key never written) and the entries built.
    void entriesFromStoredValues_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("tags");
        // Exactly 20 characters, the longest path shown whole. The next one has a single letter
        // more and is shortened.
        const QString twenty = QStringLiteral("/data/abc/orders.pdb");
        const QString twentyOne = QStringLiteral("/data/abcd/orders.pdb");
        const QString noSeparator = QStringLiteral("averylongfilenamewithnofolder.pdb");
        QTest::newRow("nothing stored") << QStringList() << QStringList() << QStringList();
        QTest::newRow("short name shown whole")
            << QStringList({QStringLiteral("C:\\a\\x.pdb")}) << QStringList({QStringLiteral("&1C:\\a\\x.pdb")})
            << QStringList({QStringLiteral("C:\\a\\x.pdb")});
        QTest::newRow("20 characters shown whole")
            << QStringList({twenty}) << QStringList({QStringLiteral("&1") + twenty}) << QStringList({twenty});
        QTest::newRow("21 characters shortened")
            << QStringList({twentyOne}) << QStringList({QStringLiteral("&1../../abcd/orders.pdb")})
            << QStringList({twentyOne});
        // The name is over 20 characters and has no folder to cut, so no label can be made. The
        // tag still holds the full name.
        QTest::newRow("cannot be shortened: number alone")
            << QStringList({noSeparator}) << QStringList({QStringLiteral("&1")}) << QStringList({noSeparator});
        // The number comes from the key and not from the place in the menu, so the file under key
        // 3 stays "&3" although it is the second entry.
        QTest::newRow("blank-only skipped, later numbers kept")
            << QStringList({QStringLiteral("/a/x.pdb"), QStringLiteral("   "), QStringLiteral("/b/y.pdb")})
            << QStringList({QStringLiteral("&1/a/x.pdb"), QStringLiteral("&3/b/y.pdb")})
            << QStringList({QStringLiteral("/a/x.pdb"), QStringLiteral("/b/y.pdb")});
        // An empty value ends the reading, so key 3 is not reached. A value of blanks, as in the
        // row before, is passed over instead.
        QTest::newRow("stops at the first empty value")
            << QStringList({QStringLiteral("/a/x.pdb"), QString(), QStringLiteral("/b/y.pdb")})
            << QStringList({QStringLiteral("&1/a/x.pdb")}) << QStringList({QStringLiteral("/a/x.pdb")});
        QTest::newRow("blank-only first")
            << QStringList({QStringLiteral(" "), QStringLiteral("/b/y.pdb")})
            << QStringList({QStringLiteral("&2/b/y.pdb")}) << QStringList({QStringLiteral("/b/y.pdb")});
        // Qt reads a single "&" in a caption as the mark of a shortcut key and shows "&&" as one.
        // The tag keeps the path unchanged.
        QTest::newRow("ampersand shown as itself")
            << QStringList({QStringLiteral("/a/b&c.pdb")}) << QStringList({QStringLiteral("&1/a/b&&c.pdb")})
            << QStringList({QStringLiteral("/a/b&c.pdb")});
        // Paths such as "/f/10.pdb" are short enough to be shown whole, so the caption is the
        // number followed by the path.
        QStringList ten, tenCaptions;
        for (int n = 1; n <= 10; ++n) {
            ten.append(QStringLiteral("/f/") + QString::number(n) + QStringLiteral(".pdb"));
            tenCaptions.append(QLatin1Char('&') + QString::number(n) + ten.last());
        }
        QTest::newRow("ten entries") << ten << tenCaptions << ten;
    }

    void entriesFromStoredValues() {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, tags);
        // Empty texts are not saved, so their keys are truly absent from the store.
        for (qsizetype i = 0; i < stored.size(); ++i)
            if (!stored[i].isEmpty())
                store_->SaveSetting(kApp, kSection, Key(int(i + 1)), stored[i]);
        frmMantenimiento window;
        QCOMPARE(Captions(window), captions);
        QCOMPARE(Tags(window), tags);
        CheckMenuShape(window);
        // Building again replaces the entries instead of adding to them.
        window.LoadRecentsMenu();
        QCOMPARE(Captions(window), captions);
        CheckMenuShape(window);
    }

    void otherWindowsKeepTheirEntries() {
        frmMantenimiento first;
        first.OpenPDB(Table(QStringLiteral("a.pdb")));
        frmMantenimiento second;
        // The second window takes its entries from the store as it is being constructed, so it
        // already has a.
        QCOMPARE(Tags(second), QStringList({dir_.Path(QStringLiteral("a.pdb"))}));
        first.OpenPDB(Table(QStringLiteral("b.pdb")));
        QCOMPARE(Tags(first).size(), 2);
        // The store now holds b and a, but a window does not follow what another one saves, so its
        // menu still shows a alone.
        QCOMPARE(Tags(second), QStringList({dir_.Path(QStringLiteral("a.pdb"))}));
        second.OpenPDB(Table(QStringLiteral("c.pdb")));
        // Opening c makes the second window read the store again, so b, which the first window
        // added, appears as well.
        QCOMPARE(Tags(second), QStringList({dir_.Path(QStringLiteral("c.pdb")), dir_.Path(QStringLiteral("b.pdb")),
                                            dir_.Path(QStringLiteral("a.pdb"))}));
    }

    void withoutStoreNothingIsKept() {
        // Without a store the file must still open, just without an entry for it.
        platform::App().settings = nullptr;
        frmMantenimiento window;
        window.OpenPDB(Table(QStringLiteral("a.pdb")));
        QCOMPARE(boxes_.calls.size(), 0);
        // CurrentPDB gives the path without its extension.
        QCOMPARE(window.CurrentPDB() + QStringLiteral(".pdb"), dir_.Path(QStringLiteral("a.pdb")));
        QCOMPARE(window.mnufileRecents.size(), 1);
        QVERIFY(!window.mnufileRecents[0]->isVisible());
        // The store made by init still exists but is not connected, so a count of 0 shows that the
        // window does not hold on to it.
        QCOMPARE(store_->saves, 0);
    }
};

// The windows and their menus need a QApplication, which this macro creates.
QTEST_MAIN(TestRecentFiles)
#include "test_recentFiles.moc"
