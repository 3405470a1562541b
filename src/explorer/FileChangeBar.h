// FileChangeBar: the bar inside the explorer that says the file shown was changed or removed
// on disk since it was read, and offers to read it again. It watches the file and takes no focus.
#pragma once

#include <QFrame>
#include <QString>
#include <QtGlobal>

class QFileSystemWatcher;
class QLabel;
class QPushButton;
class QToolButton;

class FileChangeBar : public QFrame {
    Q_OBJECT
public:
    explicit FileChangeBar(QWidget* xParent = nullptr);

    // Watches xPath and takes the file as it is now as the one shown; the bar hides.
    void Watch(const QString& xPath);
    // Brackets a command of the window: changes made while it runs are the window's own, so the
    // file as it is afterwards becomes the one shown, unless an outside change came first.
    void BeginOwnWork();
    void EndOwnWork();
    // The window has just read the file again: the file as it is now is the one shown (once
    // the window's command ends, what it writes included); the bar hides.
    void MarkRead();
    // Compares the file on disk with the one shown; the bar appears when they differ.
    void CheckFile();
    // True when the file on disk is, by its size and time, the one the window read or wrote last
    // (a change the user dismissed without reading it again is still a change).
    bool UnchangedSinceRead() const;

    QLabel* lblAviso;
    QPushButton* cmdReleer;
    QToolButton* cmdOcultar;

signals:
    void ReloadClicked();
    // The bar appeared or went away: the window makes room for it.
    void Toggled();

private:
    // What tells one version of the file's contents from another without reading it (a new
    // owner or permission is no change to the records shown).
    struct Stamp {
        bool exists = false;
        qint64 size = -1;
        qint64 modified = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp StampOf(const QString& xPath);

    void KeepWatching();
    void SetStale(bool xStale, bool xExists);
    void Dismiss();

    QFileSystemWatcher* watcher_;
    QString path_;
    Stamp shown_;
    Stamp read_; // the file as the window last read or wrote it
    int ownWork_ = 0;
    bool stale_ = false;
};
