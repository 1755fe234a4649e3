#include "tebil/scenario/mapping/mappedamplifier2cuscheck.h"

#include "tebil/cus/devicesyncer.h"
#include "tebil/cus/manager.h"
#include "tebil/scenario/devices/amplifier2object.h"
#include "tebil/scenario/cuscon/dabcusconmodels.h"
#include "tebil/scenario/mapping/mappedamplifier2.h"

namespace Tebil {

bool cusConValuesMatchDevice(const Cus::Manager *manager, const DabCusConModel *cusConModel, DeviceObject *amplifier,
                             const Tebik::Device *device)
{
    if (!manager)
        return false;
    if (!cusConModel)
        return true;
    for (DabCusConObject *cusCon : cusConModel->cusCons()) {
        if (!amplifier || !cusCon->devices().contains(amplifier))
            continue;
        const Cus::DeviceSyncer *syncer = manager->syncer(cusCon->cusConId());
        if (!syncer || syncer->valueStateOfDevice(device) != Cus::ValueState::InSync)
            return false;
        if (!Tebik::CusConValues::changedPositions(syncer->valuesOnDevice(device), cusCon->values()).isEmpty())
            return false;
    }
    return true;
}

bool MappedAmplifier2::cusConValuesInSync() const
{
    return cusConValuesMatchDevice(mCusConManager.data(), mCusConModel.data(), databaseAmp(), physicalDevice());
}

} // namespace Tebil
