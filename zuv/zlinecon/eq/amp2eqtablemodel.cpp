#include "zuv/zlinecon/eq/amp2eqtablemodel.h"

// The watcher's header uses the synchroniser's complete type.
#include "tebil/cus/devicesyncer.h"
#include "tebil/cus/devicewatcher.h"
#include "tebik/config/deviceconfigrepo.h"
#include "tebik/preset/signal/biquadparam.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"
#include "tebik/preset/tree/treevocabularies.h"

#include <QCoreApplication>
#include <QLocale>

namespace ZlineCon {

namespace {

//! The configuration type whose item descriptions give the units of the custom-control bands.
constexpr int AmpPresetConfigType = 4001;
constexpr int EqTypeCount = 11;

const char *const LongTypeNames[EqTypeCount] = {
    QT_TRANSLATE_NOOP("ZlineCon::Amp2EqTableModel", "Low Pass 6"),
    QT_TRANSLATE_NOOP("ZlineCon::Amp2EqTableModel", "Low Pass 12"),
    QT_TRANSLATE_NOOP("ZlineCon::Amp2EqTableModel", "High Pass 6"),
    QT_TRANSLATE_NOOP("ZlineCon::Amp2EqTableModel", "High Pass 12"),
    QT_TRANSLATE_NOOP("ZlineCon::Amp2EqTableModel", "Bell"),
    QT_TRANSLATE_NOOP("ZlineCon::Amp2EqTableModel", "Low Shelf 6"),
    QT_TRANSLATE_NOOP("ZlineCon::Amp2EqTableModel", "Low Shelf 12"),
    QT_TRANSLATE_NOOP("ZlineCon::Amp2EqTableModel", "High Shelf 6"),
    QT_TRANSLATE_NOOP("ZlineCon::Amp2EqTableModel", "High Shelf 12"),
    QT_TRANSLATE_NOOP("ZlineCon::Amp2EqTableModel", "Allpass 6"),
    QT_TRANSLATE_NOOP("ZlineCon::Amp2EqTableModel", "Allpass 12"),
};

//! A custom-control band whose values are not known yet.
Tebik::EqBand defaultExternalBand()
{
    return {Tebik::BiquadParam{1000.0, 4, 0.577315, 0.0}, false};
}

//! Whether a band of the type has a use for the value in the column, as the relevance of an own band's item tells.
bool typeUses(int eqType, int column)
{
    if (column == 3)
        return Tebik::eqTypesWithGain.contains(eqType);
    if (column == 4)
        return Tebik::eqTypesWithQuality.contains(eqType);
    return true;
}

QString numberText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 6);
}

} // namespace

Amp2EqTableModel::Amp2EqTableModel(Tebil::Cus::DeviceWatcher *watcher, const Tebik::DeviceConfigRepo *configRepo,
                                   QObject *parent)
    : Tebik::EqTableModel(parent)
    , mWatcher(watcher)
    , mConfigRepo(configRepo)
{
    if (watcher) {
        connect(watcher, &Tebil::Cus::DeviceWatcher::cusConDefinitionsChanged, this,
                &Amp2EqTableModel::onDefinitionsChanged);
        connect(watcher, &Tebil::Cus::DeviceWatcher::cusConValuesChanged, this, &Amp2EqTableModel::onValuesChanged);
    }
}

void Amp2EqTableModel::setColours(const QColor &active, const QColor &inactive, const QColor &external)
{
    mActiveColour = active;
    mInactiveColour = inactive;
    mExternalColour = external;
    const int rows = rowCount();
    if (rows > 0)
        Q_EMIT dataChanged(index(0, 0), index(rows - 1, columnCount() - 1), {Qt::ForegroundRole});
}

QString Amp2EqTableModel::longTypeName(int eqType)
{
    if (eqType < 0 || eqType >= EqTypeCount)
        return QString();
    return QCoreApplication::translate("ZlineCon::Amp2EqTableModel", LongTypeNames[eqType]);
}

int Amp2EqTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return ownRowCount() + mExternal.size();
}

QString Amp2EqTableModel::unitOf(const QString &tag) const
{
    const Tebik::PresetDescription *description =
        mConfigRepo ? mConfigRepo->presetDescription(AmpPresetConfigType) : nullptr;
    const Tebik::TreeItemDescription *item = description ? description->itemDescription(tag) : nullptr;
    return item ? item->unit() : QString();
}

QVariant Amp2EqTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int n = ownRowCount();
    const int row = index.row();
    if (role == ExternalRole)
        return row >= n;
    if (row < n) {
        // A value the band's filter has no use for (not enabled, and so not editable) is greyed as a switched-off
        // band's: in the band's own colour it read as one that acts.
        if (role == Qt::ForegroundRole)
            return isActive(row) && flags(index).testFlag(Qt::ItemIsEnabled) ? mActiveColour : mInactiveColour;
        return Tebik::EqTableModel::data(index, role);
    }
    const int k = row - n;
    if (k >= mExternal.size())
        return {};
    const Tebik::EqBand &band = mExternal.at(k);
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return band.second;
        case 1:
            return longTypeName(band.first.eqtype);
        case 2:
            // As the table writes its own bands' frequencies.
            return Tebik::eqFrequencyText(band.first.frequency, unitOf(QStringLiteral("frequency")));
        case 3:
            return numberText(band.first.gain) + QLatin1Char(' ') + unitOf(QStringLiteral("gain"));
        case 4:
            return numberText(band.first.quality) + QLatin1Char(' ') + unitOf(QStringLiteral("quality"));
        default:
            return {};
        }
    case Qt::ForegroundRole:
        return band.second && typeUses(band.first.eqtype, index.column()) ? mExternalColour : mInactiveColour;
    case Tebik::EditorKindRole:
        return index.column() == 0 ? QVariant(QStringLiteral("icon")) : QVariant();
    case Tebik::RowRole:
        // The icons of custom-control bands continue the numbering of the own bands.
        return row + 1;
    default:
        return {};
    }
}

Qt::ItemFlags Amp2EqTableModel::flags(const QModelIndex &index) const
{
    if (index.isValid() && index.row() >= ownRowCount())
        return Qt::ItemIsEnabled;
    return Tebik::EqTableModel::flags(index);
}

bool Amp2EqTableModel::canAppendItem() const
{
    const Tebik::TreeItem *list = listItem();
    if (!list)
        return false;
    const int maximum = list->description()->childSpec(rowTag()).maxElements;
    return ownRowCount() + mExternal.size() < maximum;
}

void Amp2EqTableModel::presetAttached()
{
    resizeExternalRows();
}

void Amp2EqTableModel::resizeExternalRows()
{
    const int count = mWatcher ? mWatcher->usedEqBands(listAddr()) : 0;
    while (mExternal.size() > count)
        mExternal.removeLast();
    while (mExternal.size() < count)
        mExternal.append(defaultExternalBand());
}

void Amp2EqTableModel::onDefinitionsChanged()
{
    beginResetModel();
    resizeExternalRows();
    endResetModel();
}

void Amp2EqTableModel::onValuesChanged()
{
    if (!mWatcher)
        return;
    const QList<Tebik::EqBand> bands = mWatcher->eqBands(listAddr());
    // An empty answer means the watcher cannot tell the values yet.
    if (bands.isEmpty())
        return;
    if (bands.size() != mExternal.size()) {
        // A changed row count must reach the views as such, never as a data change.
        beginResetModel();
        mExternal = bands;
        endResetModel();
        return;
    }
    mExternal = bands;
    const int n = ownRowCount();
    Q_EMIT dataChanged(index(n, 0), index(n + mExternal.size() - 1, columnCount() - 1), {});
}

} // namespace ZlineCon
