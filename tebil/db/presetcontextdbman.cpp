/*
 * Answers a preset's questions about its surroundings by reading the manager's settings row,
 * amplifier characteristic and measurement list at the time of the call. Nothing is cached here,
 * so a change needs just a valueChanged with the address, after which readers ask value() again.
 * Changes arrive from the sources through connectSources(), or from outside through
 * announceDeviceValues(). A missing manager, settings row or measurement list yields a default
 * instead of an error.
 */
#include "tebil/db/presetcontextdbman.h"

#include "tebil/db/brandmapsource.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/models/defaultflatmeasurementlistmodel.h"
#include "tebil/db/projectsettings.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/preset/signal/inputtype.h"

namespace Tebil {

namespace {
// Builds the two-part address, "context" and then the tag, that value() compares with and the
// signals carry. The tag is read as Latin-1.
Tebik::TIAddr contextAddress(const char *tag)
{
    return Tebik::TIAddr{QStringLiteral("context"), QString::fromLatin1(tag)};
}

const Tebik::TIAddr &contextRoot()
{
    static const Tebik::TIAddr root{QStringLiteral("context")};
    return root;
}
} // namespace

PresetContextDbMan::PresetContextDbMan(DbManager *manager)
    : mManager(manager)
{
}

PresetContextDbMan::~PresetContextDbMan() = default;

QVariant PresetContextDbMan::value(const Tebik::TIAddr &address) const
{
    // The QPointer turns null when the manager is destroyed, and a preset that still holds this
    // context then gets an invalid value.
    if (!mManager)
        return {};
    const ProjectSettings *settings = mManager->projectSettings();
    const Tebik::AmplifierCharacteristic &amplifier = mManager->amplifierCharacteristic();
    const DefaultFlatMeasurementListModel *measurements = mManager->measurementsModel();
    // The addresses down to vendor-prefix are compared whole, so the same tag under another parent
    // does not match. The ones after that are matched by their last part alone.
    if (address == contextAddress("device-type-id"))
        return settings ? settingsDeviceTypeId(*settings) : 0;
    if (address == contextAddress("available-inputs")) {
        QList<Tebik::Inputtype> inputs;
        // The selection mode decides which inputs the amplifier offers, which is why
        // onSettingsChanged() announces available-inputs together with the mode. Without settings
        // the mode counts as off.
        const bool fullSelection = settings && settings->isFullUserSelectionMode();
        for (int type : amplifier.availableInputs(fullSelection))
            inputs.append(Tebik::Inputtype(type));
        return QVariant::fromValue(inputs);
    }
    // The variant holds a pointer and not a copy, so a reader must not keep it longer than the
    // object it points to.
    if (address == contextAddress("amplifier-characteristic"))
        return QVariant::fromValue(&amplifier);
    if (address == contextAddress("adc-in-dbu"))
        return Tebik::defaultDeviceTypeLevelDb(amplifier);
    if (address == contextAddress("allowed-brand-ids"))
        return allowedBrandIds();
    // No vendor of this application carries a prefix: a product line id without
    // brand gets the first brand of the table, or the placeholder brand.
    if (address == contextAddress("vendor-prefix"))
        return QString();
    if (address.isEmpty())
        return {};
    const QString tag = address.last().tag;
    // For the measurement tags the index of the last address part is the measurement's id.
    const int id = address.last().index;
    if (tag == QLatin1String("measurement-delay"))
        return measurements ? measurements->offsetMs(id) : 0.0;
    if (tag == QLatin1String("measurement-voltage"))
        return measurements ? measurements->measurementVoltage(id) : 0.0;
    // A measurement without a known distance reads as 0.0, the same as a missing measurement list.
    if (tag == QLatin1String("measurement-mic-distance"))
        return measurements ? measurements->measurementMicDistance(id).value_or(0.0) : 0.0;
    if (tag == QLatin1String("required-hw-features"))
        return QVariant::fromValue<ulong>(settings ? settings->requiredHwFeatures() : 0u);
    if (tag == QLatin1String("full-user-selection-mode"))
        return settings && settings->isFullUserSelectionMode();
    return {};
}

bool PresetContextDbMan::hasValue(const Tebik::TIAddr &address) const
{
    if (address.isEmpty())
        return false;
    const QString tag = address.last().tag;
    if (tag == QLatin1String("measurement-delay") || tag == QLatin1String("measurement-voltage")) {
        const DefaultFlatMeasurementListModel *measurements = mManager ? mManager->measurementsModel() : nullptr;
        const int id = address.last().index;
        // Id 0 is accepted without being looked up in the list; another id must exist there.
        // Without a list neither counts as present.
        return measurements && (id == 0 || measurements->hasId(id));
    }
    // These tags count directly below the context root and nowhere deeper, in line with the
    // whole-address comparison in value().
    if (tag == QLatin1String("available-inputs") || tag == QLatin1String("amplifier-characteristic")
        || tag == QLatin1String("adc-in-dbu") || tag == QLatin1String("allowed-brand-ids"))
        return address.parent() == contextRoot();
    return false;
}

QStringList PresetContextDbMan::allowedBrandIds() const
{
    // A project is not bound to one brand (the editor's "Unrestricted"): the
    // empty id allows every brand, and the brand table names the known ones.
    QStringList ids{QString()};
    if (const BrandMapSource *brands = mManager ? mManager->brandMapSource() : nullptr)
        ids += brands->brandMap().keys();
    return ids;
}

Tebik::DeviceSpecMini PresetContextDbMan::deviceTypeId() const
{
    const ProjectSettings *settings = mManager ? mManager->projectSettings() : nullptr;
    // Without a vendor id in the settings the other settings columns are not consulted, and the
    // result is a fixed spec with an empty model list.
    if (!settings || !settings->hasVendorId())
        return Tebik::DeviceSpecMini(255, Tebik::DeviceTypeId(0), {});
    return Tebik::DeviceSpecMini(settings->vendorId(), Tebik::DeviceTypeId(settingsDeviceTypeId(*settings)),
                                 {quint16(settings->modelId())});
}

void PresetContextDbMan::connectSources()
{
    if (!mManager)
        return;
    // Either source may still be missing and is then skipped, so its changes are not followed
    // until this is called again with the source in place.
    if (ProjectSettings *settings = mManager->projectSettings())
        connect(settings, &Tebik::SqlSingeltonTable::somethingChanged, this, &PresetContextDbMan::onSettingsChanged);
    if (DefaultFlatMeasurementListModel *measurements = mManager->measurementsModel())
        connect(measurements, &MeasurementListModel::measurementMicDistanceChanged, this,
                &PresetContextDbMan::onMicDistanceChanged, Qt::UniqueConnection);
}

void PresetContextDbMan::announceDeviceValues()
{
    Q_EMIT valueChanged(contextAddress("amplifier-characteristic"));
    Q_EMIT valueChanged(contextAddress("device-type-id"));
    Q_EMIT valueChanged(contextAddress("available-inputs"));
}

void PresetContextDbMan::onSettingsChanged(const QString &column)
{
    if (column == QLatin1String("required_hw_features")) {
        Q_EMIT valueChanged(contextAddress("required-hw-features"));
    } else if (column == QLatin1String("is_full_user_selection_mode")) {
        Q_EMIT valueChanged(contextAddress("full-user-selection-mode"));
        // The list of inputs is computed from this mode, so its readers must be told as well.
        Q_EMIT valueChanged(contextAddress("available-inputs"));
    }
}

void PresetContextDbMan::onMicDistanceChanged(int rowId, double value)
{
    // The new distance is not passed on: the signal names the measurement by its row id, and
    // readers fetch the value through value().
    Q_UNUSED(value)
    Q_EMIT valueChanged(Tebik::TIAddr{QStringLiteral("context"), QStringLiteral("measurement-mic-distance"), rowId});
}

} // namespace Tebil
