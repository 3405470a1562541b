// Status-bar panels: sunken labels side by side.
#include "platform/widgets/StatusBarControl.h"

#include "platform/widgets/Twips.h"

#include <QLabel>

namespace platform {

// Keeps each panel as a QLabel child of the bar, with its pointer in panels_ under the key. Later
// reads and changes look the label up there; an unknown key yields a null pointer, so the setters
// then do nothing.
StatusBarControl::StatusBarControl(QWidget* xParent) : QStatusBar(xParent) {
    setSizeGripEnabled(false);
}

void StatusBarControl::AddPanel(const QString& xKey, const QString& xText, int xMinWidth, bool xStretch) {
    auto* panel = new QLabel(xText, this);
    panel->setObjectName(xKey);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    // At 96 dpi a minimum of 1500 twips becomes 100 pixels.
    panel->setMinimumWidth(twips::ToPixelsX(xMinWidth));
    panel->setContentsMargins(4, 0, 4, 0);
    // Permanent widgets are not covered by the bar's temporary messages.
    addPermanentWidget(panel, xStretch ? 1 : 0);
    panels_.insert(xKey, panel);
}

QString StatusBarControl::PanelText(const QString& xKey) const {
    const QLabel* panel = panels_.value(xKey);
    return panel ? panel->text() : QString();
}

void StatusBarControl::SetPanelText(const QString& xKey, const QString& xText) {
    if (QLabel* panel = panels_.value(xKey))
        panel->setText(xText);
}

} // namespace platform

namespace platform {

void StatusBarControl::SetPanelVisible(const QString& xKey, bool xVisible) {
    if (QLabel* panel = panels_.value(xKey))
        panel->setVisible(xVisible);
}

} // namespace platform
