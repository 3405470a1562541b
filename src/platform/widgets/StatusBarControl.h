// A status bar of text panels addressed by key.
#pragma once

#include <QHash>
#include <QStatusBar>
#include <QString>

class QLabel;

namespace platform {

class StatusBarControl : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBarControl(QWidget* xParent = nullptr);

    // Appends a panel at least xMinWidth twips wide; a stretching panel takes the spare width.
    void AddPanel(const QString& xKey, const QString& xText, int xMinWidth, bool xStretch);
    QString PanelText(const QString& xKey) const; // empty for an unknown key
    void SetPanelText(const QString& xKey, const QString& xText);
    void SetPanelVisible(const QString& xKey, bool xVisible);

private:
    QHash<QString, QLabel*> panels_;
};

} // namespace platform
