#include "tebik/preset/tree/treevocabularies.h"

namespace Tebik {

const QStringList eqBandChildTags{QStringLiteral("eqtype"), QStringLiteral("frequency"), QStringLiteral("gain"),
                                  QStringLiteral("quality"), QStringLiteral("active")};
const QStringList filterChildTags{QStringLiteral("characteristic"), QStringLiteral("filtertype"),
                                  QStringLiteral("frequency"), QStringLiteral("order"), QStringLiteral("active")};
const QList<int> eqTypesWithGain{4, 5, 6, 7, 8};
const QList<int> eqTypesWithQuality{1, 3, 4, 6, 8, 10};

const QSet<QString> liveSyncTags{
    QStringLiteral("input"),  QStringLiteral("output"),         QStringLiteral("eq"),
    QStringLiteral("filter"), QStringLiteral("gain"),           QStringLiteral("eqtype"),
    QStringLiteral("frequency"), QStringLiteral("quality"),     QStringLiteral("active"),
    QStringLiteral("mute"),   QStringLiteral("delay"),          QStringLiteral("post-fir-delay"),
    QStringLiteral("phase-inversion"), QStringLiteral("characteristic"), QStringLiteral("order"),
    QStringLiteral("stereo-link")};

const QSet<QString> liveSyncTagsDaGlobal{
    QStringLiteral("input"),    QStringLiteral("output"),       QStringLiteral("eq"),
    QStringLiteral("gain"),     QStringLiteral("eqtype"),       QStringLiteral("frequency"),
    QStringLiteral("quality"),  QStringLiteral("active"),       QStringLiteral("mute"),
    QStringLiteral("delay192"), QStringLiteral("bypass-delay"), QStringLiteral("bypass-eq"),
    QStringLiteral("phase-inversion"), QStringLiteral("colour"), QStringLiteral("name")};

const QStringList userPresetLoadChildren{QStringLiteral("impedance"), QStringLiteral("extgain"),
                                         QStringLiteral("maxw")};
const QStringList userPresetPeakLimiterChildren{QStringLiteral("powerthreshold"), QStringLiteral("active")};
const QStringList userPresetRmsLimiterChildren{QStringLiteral("powerthreshold"), QStringLiteral("timeconstant"),
                                               QStringLiteral("release-rate"), QStringLiteral("active")};

} // namespace Tebik
