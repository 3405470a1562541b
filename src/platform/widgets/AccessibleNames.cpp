// Names taken from the labels beside controls.
#include "platform/widgets/AccessibleNames.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>

namespace platform {

namespace {

// A label's text as read: "&&" is one "&", a lone "&" marks the key and is not read.
QString WithoutKeyMark(const QString& xText) {
    QString read;
    read.reserve(xText.size());
    for (qsizetype i = 0; i < xText.size(); ++i) {
        if (xText[i] == u'&' && ++i >= xText.size())
            break;
        read.append(xText[i]);
    }
    return read;
}

} // namespace

void TieLabel(QLabel* xLabel, QWidget* xControl) {
    xLabel->setBuddy(xControl);
    xControl->setAccessibleName(WithoutKeyMark(xLabel->text()));
    // A drop-down's open list is told by the same words.
    if (auto* choice = qobject_cast<QComboBox*>(xControl))
        choice->view()->setAccessibleName(xControl->accessibleName());
}

} // namespace platform
