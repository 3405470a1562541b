// A toolbar whose buttons are addressed by key, with tooltips, pictures and an enabled state.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QToolBar>

class QAction;

namespace platform {

class ToolbarControl : public QToolBar {
    Q_OBJECT
public:
    explicit ToolbarControl(QWidget* xParent = nullptr);

    // Appends a button with a picture from Picture() and no caption; keys are unique.
    QAction* AddButton(const QString& xKey, const QString& xToolTip, const QString& xPicture);
    void AddSeparator();

    QAction* Button(const QString& xKey) const; // nullptr for an unknown key
    QStringList Keys() const { return keys_; }
    QString ButtonToolTip(const QString& xKey) const;
    void SetButtonToolTip(const QString& xKey, const QString& xToolTip);
    void SetButtonPicture(const QString& xKey, const QString& xPicture);
    bool ButtonEnabled(const QString& xKey) const;
    void SetButtonEnabled(const QString& xKey, bool xEnabled);

    // Acts as a click on the button: ButtonClick with its key, unless it is missing or disabled.
    void Click(const QString& xKey);

signals:
    void ButtonClick(const QString& xKey);

protected:
    bool eventFilter(QObject* xWatched, QEvent* xEvent) override;

private:
    QHash<QString, QAction*> buttons_;
    QStringList keys_;
    bool reached_ = false; // a button has had the focus from the keyboard
};

// The toolbar of a tool window: "tlbOpciones", xWidth twips wide at the top of xParent, with the
// buttons "Aceptar" (tooltip xAcceptTip) and "Volver" ("Close").
ToolbarControl* AcceptCloseToolbar(QWidget* xParent, int xWidth, const QString& xAcceptTip);

} // namespace platform
