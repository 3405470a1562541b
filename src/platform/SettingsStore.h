// The per-user settings store: texts addressed by application, section and key, and an
// in-memory double for tests.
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
