// Arranging and listing the child windows of a multiple-document frame.
#pragma once

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QString;

namespace platform {

// The frame's arrange codes.
enum MdiArrange { vbCascade = 0, vbTileHorizontal = 1, vbTileVertical = 2 };

// Cascades the child windows, or tiles them one above the other (horizontal) or side by side
// (vertical); minimised windows stay where they are.
void ArrangeMdi(QMdiArea* xArea, int xCode);

// Appends to xMenu one checkable item per child window ("&1 caption"), the active one
// checked; choosing an item activates its window. The items removed by ClearWindowList.
void AppendWindowList(QMenu* xMenu, QMdiArea* xArea);
void ClearWindowList(QMenu* xMenu);

// Makes xWindow one of the frame's fixed tool windows: deleted when closed, with this caption
// and the picture named xPicture as its icon, and a title bar with its system menu and close
// button only.
void SetUpToolWindow(QMdiSubWindow* xWindow, const QString& xCaption, const QString& xPicture);

} // namespace platform
