// The explorer's file-change bar: a watch on the file and its folder, the stamp of the file as
// last read, and the bar that offers to read it again.
#include "explorer/FileChangeBar.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

FileChangeBar::FileChangeBar(QWidget* xParent) : QFrame(xParent), watcher_(new QFileSystemWatcher(this)) {
    setObjectName(QStringLiteral("fraArchivoCambiado"));
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);

    lblAviso = new QLabel(this);
    lblAviso->setObjectName(QStringLiteral("lblAviso"));
    cmdReleer = new QPushButton(QStringLiteral("Reload"), this);
    cmdReleer->setObjectName(QStringLiteral("cmdReleer"));
    cmdReleer->setToolTip(QStringLiteral("Read the file again (F5)"));
    cmdOcultar = new QToolButton(this);
    cmdOcultar->setObjectName(QStringLiteral("cmdOcultar"));
    cmdOcultar->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    cmdOcultar->setToolTip(QStringLiteral("Hide"));
    cmdOcultar->setAutoRaise(true);
    // A click here must leave the focus where the user works.
    for (QWidget* control : {static_cast<QWidget*>(cmdReleer), static_cast<QWidget*>(cmdOcultar)})
        control->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 1, 2, 1);
    layout->addWidget(lblAviso, 1);
    layout->addWidget(cmdReleer);
    layout->addWidget(cmdOcultar);

    connect(cmdReleer, &QPushButton::clicked, this, &FileChangeBar::ReloadClicked);
    connect(cmdOcultar, &QToolButton::clicked, this, &FileChangeBar::Dismiss);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &FileChangeBar::CheckFile);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &FileChangeBar::CheckFile);
    hide();
}

FileChangeBar::Stamp FileChangeBar::StampOf(const QString& xPath) {
    const QFileInfo info(xPath);
    if (!info.isFile())
        return {};
    return {true, info.size(), info.lastModified().toMSecsSinceEpoch()};
}

void FileChangeBar::Watch(const QString& xPath) {
    if (!watcher_->files().isEmpty())
        watcher_->removePaths(watcher_->files());
    if (!watcher_->directories().isEmpty())
        watcher_->removePaths(watcher_->directories());
    path_ = xPath.isEmpty() ? QString() : QFileInfo(xPath).absoluteFilePath();
    shown_ = StampOf(path_);
    read_ = shown_;
    KeepWatching();
    SetStale(false, true);
}

void FileChangeBar::KeepWatching() {
    if (path_.isEmpty())
        return;
    // A file replaced by a rename (as every write here does) drops out of the watch; the
    // folder's watch sees it go and come back.
    const QFileInfo file(path_);
    if (!watcher_->directories().contains(file.absolutePath()) && QFileInfo(file.absolutePath()).isDir())
        watcher_->addPath(file.absolutePath());
    if (!watcher_->files().contains(path_) && file.isFile())
        watcher_->addPath(path_);
}

void FileChangeBar::BeginOwnWork() {
    CheckFile();
    ++ownWork_;
}

void FileChangeBar::EndOwnWork() {
    if (ownWork_ > 0 && --ownWork_ > 0)
        return;
    KeepWatching();
    if (!stale_) {
        shown_ = StampOf(path_);
        read_ = shown_;
    }
}

void FileChangeBar::MarkRead() {
    if (ownWork_ == 0) {
        shown_ = StampOf(path_);
        read_ = shown_;
    }
    SetStale(false, true);
}

bool FileChangeBar::UnchangedSinceRead() const {
    return !path_.isEmpty() && !stale_ && read_.exists && StampOf(path_) == read_;
}

void FileChangeBar::CheckFile() {
    KeepWatching();
    if (path_.isEmpty() || ownWork_ > 0)
        return;
    // A file put back as it was read matches the grid again.
    const Stamp now = StampOf(path_);
    SetStale(now != shown_, now.exists);
}

void FileChangeBar::SetStale(bool xStale, bool xExists) {
    stale_ = xStale;
    lblAviso->setText(xExists ? QStringLiteral("The file has changed on disk since it was read.")
                              : QStringLiteral("The file is no longer on disk."));
    lblAviso->setToolTip(lblAviso->text()); // readable in a window too narrow for it
    if (xStale == isHidden()) {
        setVisible(xStale);
        emit Toggled();
    }
}

void FileChangeBar::Dismiss() {
    // The user has seen the change: only a later one brings the bar back.
    shown_ = StampOf(path_);
    SetStale(false, true);
}
