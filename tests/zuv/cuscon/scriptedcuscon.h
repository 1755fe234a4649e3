/*
 * Answers the controller interface from plain members, which the test fills through setStates,
 * setValues, addDevice and the public resources hash. Calls of setValue and setCtlBypass are
 * appended to public lists in call order and also stored, so a later values() reflects them;
 * setBypass is stored but leaves no entry. The devices are bare pointers that nothing here
 * deletes, so they must stay alive as long as the controller is asked about them.
 */
#pragma once
// A controller whose states, values and resource answers the test sets, and
// which records what the content asks of it. Like a real controller it
// announces a stored value or bypass flag, so echoes would show.

#include "tebil/cus/abstractcuscon.h"

#include "tebik/binpreset/cuscon/cusconeqvalue.h"
#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/device/device.h"

#include <QHash>
#include <QList>
#include <QPair>

class ScriptedCusCon : public Tebil::Cus::AbstractCusCon
{
public:
    explicit ScriptedCusCon(Tebik::CusConDefinition definition)
        : mDefinition(std::move(definition))
    {
    }

    const Tebik::CusConDefinition &definition() const override { return mDefinition; }
    const Tebik::CusConValues &values() const override { return mValues; }
    const QSet<Tebik::Device *> devices() const override { return mDevices; }
    void setValue(int pos, QVariant value) override
    {
        // The call is recorded and announced even when pos has no slot: with two ctlValues,
        // setValue(5, v) changes no stored value, yet adds an entry and emits valueChanged(5, v).
        valueCalls.append({pos, value});
        if (pos >= 0 && pos < mValues.ctlValues.size())
            mValues.ctlValues[pos].value = value;
        Q_EMIT valueChanged(pos, value);
    }
    void setCtlBypass(int pos, bool isBypass) override
    {
        bypassCalls.append({pos, isBypass});
        storeCtlBypass(mValues, pos, isBypass);
    }
    void setBypass(bool isBypass) override { storeBypass(mValues, isBypass); }
    Tebil::Cus::DefinitionState state() const override { return mState; }
    Tebil::Cus::ValueState valueState() const override { return mValueState; }
    QSet<Tebik::Device *> resourceStateFor(int pos) const override { return resources.value(pos); }
    Tebik::Device *deviceForUniqueId(uint32_t uniqueId) const override
    {
        for (Tebik::Device *device : mDevices) {
            if (device->uniqueId() == uniqueId)
                return device;
        }
        return nullptr;
    }

    void setStates(Tebil::Cus::DefinitionState state, Tebil::Cus::ValueState valueState)
    {
        // Emits nothing, unlike setValues and addDevice, so a test that needs connected content to
        // notice new states has to trigger that itself.
        mState = state;
        mValueState = valueState;
    }
    void setValues(const Tebik::CusConValues &values)
    {
        mValues = values;
        Q_EMIT valuesLoaded();
    }
    void addDevice(Tebik::Device *device)
    {
        mDevices.insert(device);
        Q_EMIT deviceAddedToDefinition(device);
    }

    QList<QPair<int, QVariant>> valueCalls;
    QList<QPair<int, bool>> bypassCalls;
    QHash<int, QSet<Tebik::Device *>> resources;

private:
    Tebik::CusConDefinition mDefinition;
    Tebik::CusConValues mValues;
    QSet<Tebik::Device *> mDevices;
    Tebil::Cus::DefinitionState mState = Tebil::Cus::DefinitionState::Complete;
    Tebil::Cus::ValueState mValueState = Tebil::Cus::ValueState::InSync;
};
