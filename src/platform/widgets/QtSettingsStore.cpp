// The settings store on QSettings: the application name picks the settings file of
// organization "Quillmark", the section is a group, the key a value in it.
#include "platform/widgets/QtSettingsStore.h"

#include <QSettings>

namespace platform {

namespace {

const QString kOrganization = QStringLiteral("Quillmark");

} // namespace

QString QtSettingsStore::GetSetting(const QString& xApp, const QString& xSection, const QString& xKey,
                                    const QString& xDefault) {
    QSettings settings(kOrganization, xApp);
    settings.beginGroup(xSection);
    return settings.value(xKey, xDefault).toString();
}

void QtSettingsStore::SaveSetting(const QString& xApp, const QString& xSection, const QString& xKey,
                                  const QString& xValue) {
    QSettings settings(kOrganization, xApp);
    settings.beginGroup(xSection);
    settings.setValue(xKey, xValue);
}

} // namespace platform
