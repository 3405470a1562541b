// Test double of the settings store: the values in a map, the writes counted.
#pragma once

#include "platform/SettingsStore.h"

#include <QMap>
#include <QString>

namespace platform {

// Test double: the values in a map, a missing key reading as the default; counts the writes.
class MemorySettingsStore : public ISettingsStore {
public:
    QString GetSetting(const QString& xApp, const QString& xSection, const QString& xKey,
                       const QString& xDefault = QString()) override {
        return values.value(Path(xApp, xSection, xKey), xDefault);
    }
    void SaveSetting(const QString& xApp, const QString& xSection, const QString& xKey,
                     const QString& xValue) override {
        values.insert(Path(xApp, xSection, xKey), xValue);
        ++saves;
    }
    // The map's key of one setting: application, section and key joined by "/".
    static QString Path(const QString& xApp, const QString& xSection, const QString& xKey) {
        return xApp + QLatin1Char('/') + xSection + QLatin1Char('/') + xKey;
    }
    QMap<QString, QString> values;
    int saves = 0;
};

} // namespace platform
