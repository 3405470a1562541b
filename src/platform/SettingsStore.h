// The per-user settings store: texts addressed by application, section and key.
#pragma once

#include <QMap>
#include <QString>

namespace platform {

class ISettingsStore {
public:
    virtual ~ISettingsStore() = default;
    virtual QString GetSetting(const QString& xApp, const QString& xSection, const QString& xKey,
                               const QString& xDefault = QString()) = 0;
    virtual void SaveSetting(const QString& xApp, const QString& xSection, const QString& xKey,
                             const QString& xValue) = 0;
};

} // namespace platform
