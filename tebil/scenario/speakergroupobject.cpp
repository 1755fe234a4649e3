#include "tebil/scenario/speakergroupobject.h"

#include "tebil/db/rowfunctions.h"
#include "tebil/scenario/loudspeakercomponentobject.h"
#include "tebil/scenario/loudspeakersystemobject.h"
#include "tebil/scenario/riggingsnapshot.h"
#include "tebil/speakerdefs/riggingsummary.h"

#include "tebik/preset/dpreset.h"
#include "tebik/preset/tiaddr.h"
#include "tebik/preset/treeitem.h"
#include "tebik/preset/treeitemdescription.h"

#include <QDebug>
#include <QSqlQuery>

namespace Tebil {

namespace {

const QString kEq = QStringLiteral("eq");

Tebik::TIBAList inputEqBandsPattern()
{
    return Tebik::TIBAList{Tebik::deviceInputAddr(0), kEq, Tebik::TIBA::Wildcard()};
}

Tebik::TIBAList firItemsPattern()
{
    return Tebik::TIBAList{QStringLiteral("device"), QStringLiteral("output"), Tebik::TIBA::Wildcard(),
                           QStringLiteral("fir")};
}

} // namespace

void SpeakerGroupObject::refreshMembers()
{
    QList<int> members;
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT member_id FROM device_group_devices WHERE group_id=? ORDER BY member_id;"));
    query.addBindValue(id());
    if (query.exec()) {
        while (query.next())
            members << query.value(0).toInt();
    } else {
        qWarning() << "Failed reading the members of group" << id();
    }
    mMemberIds = members;
    Q_EMIT somethingChanged(QStringLiteral("calc.beam_sync_state"));
}

} // namespace Tebil

namespace Tebil {

QList<int> SpeakerGroupObject::eqBandCounts(const QList<Tebik::DPreset *> &presets)
{
    QList<int> counts;
    counts.reserve(presets.size());
    for (const Tebik::DPreset *preset : presets)
        counts << (preset ? preset->childCount(Tebik::deviceInputAddr(0), kEq) : 0);
    return counts;
}

QList<int> SpeakerGroupObject::memberEqBandCounts(const QList<LoudspeakerSystemObject *> &systems)
{
    QList<Tebik::DPreset *> presets;
    presets.reserve(systems.size());
    for (LoudspeakerSystemObject *system : systems)
        presets << system->dspPreset();
    return eqBandCounts(presets);
}

bool SpeakerGroupObject::membersMatchGroupEq(const QList<Tebik::DPreset *> &presets,
                                             const QList<Tebik::TreeItem *> &groupBands, int n)
{
    const Tebik::TIBAList pattern = inputEqBandsPattern();
    const QString active = QStringLiteral("active");
    for (const Tebik::DPreset *preset : presets) {
        const QList<Tebik::TreeItem *> bands = preset->items(pattern);
        for (int i = 0; i < n; ++i) {
            if (!groupBands.at(i)->eqBandEquals(*bands.at(i)))
                return false;
        }
        for (int i = n; i < bands.size(); ++i) {
            if (bands.at(i)->childValue(active).toBool())
                return false;
        }
    }
    return true;
}

QVariant SpeakerGroupObject::syncParamValue(LoudspeakerSystemObject *member, const QString &key)
{
    if (key == QLatin1String("in.gain")) {
        const Tebik::DPreset *preset = member->dspPreset();
        const Tebik::TIAddr gain = Tebik::deviceInputAddr(0).child(QStringLiteral("gain"));
        return preset && preset->contains(gain) ? preset->value(gain) : QVariant();
    }
    if (key == QLatin1String("in.eq") || key == QLatin1String("beam"))
        return QVariant::fromValue(member->dspPreset());
    if (key == QLatin1String("rigging"))
        return QVariant::fromValue(riggingSummaryOf(member));
    const QStringList sections = key.split(QLatin1Char('.'));
    if (sections.first() == QLatin1String("cmpts")) {
        bool ok = false;
        const int index = sections.value(1).toInt(&ok);
        LoudspeakerComponentObject *component =
            ok && index >= 0 && index < member->componentCount() ? member->component(index) : nullptr;
        return component ? component->value(sections.mid(2).join(QLatin1Char('.'))) : QVariant();
    }
    return member->value(sections.mid(1).join(QLatin1Char('.')));
}

QList<QVariant> SpeakerGroupObject::memberSyncParamValues(const QList<LoudspeakerSystemObject *> &systems,
                                                          const QString &key)
{
    QList<QVariant> values;
    values.reserve(systems.size());
    for (LoudspeakerSystemObject *system : systems)
        values << syncParamValue(system, key);
    return values;
}

QStringList &SpeakerGroupObject::memberRowTuples(SpeakerGroupObject *group, const QList<int> &ids, QStringList &list)
{
    const int groupId = group->id();
    for (int member : ids)
        list << QStringLiteral("(%1,%2)").arg(groupId).arg(member);
    return list;
}

QList<QList<QList<float>>> &SpeakerGroupObject::memberFirCoefficients(const QList<Tebik::DPreset *> &presets,
                                                                      QList<QList<QList<float>>> &list)
{
    const Tebik::TIBAList pattern = firItemsPattern();
    for (const Tebik::DPreset *preset : presets) {
        QList<QList<float>> coefficients;
        list << itemFloatLists(preset->items(pattern), coefficients);
    }
    return list;
}

QList<QList<float>> &SpeakerGroupObject::itemFloatLists(const QList<Tebik::TreeItem *> &items,
                                                        QList<QList<float>> &list)
{
    const int floatListType = Tebik::floatVectorTypeId();
    for (const Tebik::TreeItem *item : items) {
        const QVariant &value = item->value();
        if (value.userType() == floatListType) {
            list << value.value<Tebik::FloatVector>();
            continue;
        }
        QVariant converted = value;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        const bool ok = converted.convert(QMetaType(floatListType));
#else
        const bool ok = converted.convert(floatListType);
#endif
        list << (ok ? converted.value<Tebik::FloatVector>() : QList<float>());
    }
    return list;
}

} // namespace Tebil
