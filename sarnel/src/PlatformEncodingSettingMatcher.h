#pragma once

#include "Matcher.h"

class EncodingSetting;

// Answers, for the encoding settings of one asset, that asset's setting for the platform of
// the reference setting.
class PlatformEncodingSettingMatcher : public Matcher
{
    Q_OBJECT
public:
    explicit PlatformEncodingSettingMatcher(EncodingSetting* reference);

protected:
    QList<ManagedObject*> doMatch(const QList<ManagedObject*>& input) const override;

private:
    EncodingSetting* mReference;
};
