// The settings store seam on QSettings, in the user's own settings of organization "Quillmark".
#pragma once

#include "platform/SettingsStore.h"

namespace platform {

class QtSettingsStore : public ISettingsStore {
public:
    QString GetSetting(const QString& xApp, const QString& xSection, const QString& xKey,
                       const QString& xDefault = QString()) override;
    void SaveSetting(const QString& xApp, const QString& xSection, const QString& xKey, const QString& xValue) override;
};

} // namespace platform
