/*
 * Holds a definition and a value set in memory and keeps them aligned by position, so that value i
 * belongs to control i. Structural signals of the definition model first rebuild the definition
 * and then add, drop or reset the values concerned. The setters change values only. A cache filled
 * on demand and also keyed by position answers whether an EQ was changed; it is emptied whenever
 * positions may shift.
 */
#include "tebil/cus/virtualcuscon.h"

#include "tebil/cus/definitionmodel.h"

#include "tebik/binpreset/cuscon/cusconmutevalue.h"

namespace Tebil {
namespace Cus {

VirtualCusCon::VirtualCusCon(DefinitionModel *model, QObject *parent)
    : AbstractCusCon(parent)
    , mModel(model)
    , mDefinition(QString(), QColor(), QByteArray())
{
    connect(model, &QAbstractItemModel::modelReset, this, &VirtualCusCon::onModelReset);
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { onRowsInserted(first, last); });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { onRowsRemoved(first, last); });
    connect(model, &QAbstractItemModel::dataChanged, this, &VirtualCusCon::rebuildDefinition);
    connect(model, &DefinitionModel::nEqsChanged, this, &VirtualCusCon::onNEqsChanged);
    // The model may hold controls already, so the first fill takes the same path as a reset.
    onModelReset();
}

VirtualCusCon::~VirtualCusCon() = default;

void VirtualCusCon::rebuildDefinition()
{
    // Assigned into the member rather than swapped for a new object, so references obtained from
    // definition() stay valid and show the new content.
    mDefinition = *mModel->buildDefinition(QStringLiteral("preview"), QColor(Qt::blue));
    Q_EMIT definitionChanged();
}

void VirtualCusCon::onModelReset()
{
    rebuildDefinition();
    mValues = mDefinition.makeEmptyValues();
    mEqDiffers.clear();
}

void VirtualCusCon::onRowsInserted(int first, int last)
{
    rebuildDefinition();
    const Tebik::CusConValues defaults = mDefinition.makeEmptyValues();
    // Ascending order puts each default at its final index: rows 1 to 2 inserted into values [A,
    // B] give [A, d1, B] and then [A, d1, d2, B].
    for (int pos = first; pos <= last && pos < defaults.ctlValues.size(); ++pos)
        mValues.ctlValues.insert(pos, defaults.ctlValues.at(pos));
    mEqDiffers.clear();
}

void VirtualCusCon::onRowsRemoved(int first, int last)
{
    rebuildDefinition();
    // Exclusive end, capped at the stored values: rows 1 to 2 erase [1, 3), while last = 9 with
    // four values stops at 4.
    const int end = qMin(last + 1, int(mValues.ctlValues.size()));
    if (first >= 0 && first < end)
        mValues.ctlValues.erase(mValues.ctlValues.begin() + first, mValues.ctlValues.begin() + end);
    mEqDiffers.clear();
}

// A new band count replaces the stored EQ with the control's new default, discarding earlier
// edits. An invalid index has row -1 and ends after the rebuild.
void VirtualCusCon::onNEqsChanged(const QModelIndex &ctlIdx)
{
    rebuildDefinition();
    const int pos = ctlIdx.row();
    if (pos < 0 || pos >= mValues.ctlValues.size() || std::size_t(pos) >= mDefinition.controls.size())
        return;
    const Tebik::CusConCtlDefinition &control = mDefinition.controls[std::size_t(pos)];
    mValues.ctlValues[pos] = Tebik::CusConValue::defaultFor(control.type, control.defaultValueEq);
    mEqDiffers[pos] = false;
    Q_EMIT eqDefaultnessStateChanged();
}

void VirtualCusCon::setValue(int pos, QVariant value)
{
    if (pos < 0 || pos >= mValues.ctlValues.size())
        return;
    Tebik::CusConValue &stored = mValues.ctlValues[pos];
    stored.value = value;
    // The first edit marks the EQ as changed without comparing it. A missing entry reads as false,
    // so eqDefaultnessStateChanged goes out once, while valueChanged follows each accepted call.
    if (stored.type == Tebik::CusConCtlType::EqParametric && !mEqDiffers.value(pos, false)) {
        mEqDiffers[pos] = true;
        Q_EMIT eqDefaultnessStateChanged();
    }
    Q_EMIT valueChanged(pos, stored.value);
}

void VirtualCusCon::setCtlBypass(int pos, bool isBypass)
{
    storeCtlBypass(mValues, pos, isBypass);
}

void VirtualCusCon::setBypass(bool isBypass)
{
    storeBypass(mValues, isBypass);
}

QSet<Tebik::Device *> VirtualCusCon::resourceStateFor(int pos) const
{
    Q_UNUSED(pos)
    return {};
}

Tebik::Device *VirtualCusCon::deviceForUniqueId(uint32_t uniqueId) const
{
    Q_UNUSED(uniqueId)
    return nullptr;
}

bool VirtualCusCon::eqDiffersFromDefault(int pos) const
{
    const auto cached = mEqDiffers.constFind(pos);
    if (cached != mEqDiffers.constEnd())
        return cached.value();
    // Stays true, and is cached as such, for a position without both a value and a control.
    bool differs = true;
    if (pos >= 0 && pos < mValues.ctlValues.size() && std::size_t(pos) < mDefinition.controls.size()) {
        // The comparison is exact: a missing band list or a NaN never equals anything.
        const Tebik::CusConEqValue eq = mValues.ctlValues.at(pos).value.value<Tebik::CusConEqValue>();
        differs = eq != mDefinition.controls[std::size_t(pos)].defaultValueEq;
    }
    mEqDiffers.insert(pos, differs);
    return differs;
}

void VirtualCusCon::setValues(const Tebik::CusConValues &values)
{
    mValues.isBypass = values.isBypass;
    mValues.ctlValues = values.ctlValues;
    // Only the member's copy is altered; the caller's set keeps its mute values.
    for (Tebik::CusConValue &value : mValues.ctlValues) {
        if (value.type == Tebik::CusConCtlType::Mute)
            value.value = QVariant::fromValue(Tebik::CusConMuteValue::NoState);
    }
}

} // namespace Cus
} // namespace Tebil
