// The program's pictures: toolbar icons and the program's icon, drawn as SVG in the resources.
#pragma once

#include <QIcon>
#include <QString>

namespace platform {

// The picture named xName (":/pictures/<xName>.svg"), rendered for the usual icon sizes;
// an empty icon when there is no such picture.
QIcon Picture(const QString& xName);
// The program's icon.
QIcon AppIcon();

} // namespace platform
