#pragma once

#include "tebil/cus/cusenums.h"

#include "tebik/binpreset/cuscon/cusconvalues.h"
#include "tebik/device/cuscon/cuscondefinition.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

namespace Tebik {
class Device;
}

namespace Tebil {
namespace Cus {

/*!
 * What the windows, watchers, models and scenario objects see of a custom
 * controller, whether it lives on devices or nowhere. A control is addressed
 * by its position in the definition's control list; position -1 stands for
 * the bypass of the whole controller and -2 for the length of the value list.
 * Holds no data of its own.
 */
class AbstractCusCon : public QObject
{
    Q_OBJECT

public:
    static constexpr int BypassPos = -1;
    static constexpr int ValueListSizePos = -2;

    explicit AbstractCusCon(QObject *parent = nullptr);
    ~AbstractCusCon() override;

    virtual const Tebik::CusConDefinition &definition() const = 0;
    //! What the controller's devices should hold.
    virtual const Tebik::CusConValues &values() const = 0;
    //! The devices that report the controller in their list.
    virtual const QSet<Tebik::Device *> devices() const = 0;
    virtual void setValue(int pos, QVariant value) = 0;
    //! Stores the flag; emits and sends only when it changed.
    virtual void setCtlBypass(int pos, bool isBypass) = 0;
    //! Stores the flag of the whole controller; emits and sends only when it changed.
    virtual void setBypass(bool isBypass) = 0;
    virtual DefinitionState state() const = 0;
    //! The value state combined over the devices.
    virtual ValueState valueState() const = 0;
    //! The devices whose resources control pos overbooks.
    virtual QSet<Tebik::Device *> resourceStateFor(int pos) const = 0;
    //! The device of devices() with that unique id, or null.
    virtual Tebik::Device *deviceForUniqueId(uint32_t uniqueId) const = 0;

    int controlCount() const;
    //! NOTSET for a position outside the control list.
    Tebik::CusConCtlType controlType(int pos) const;
    //! "Bypass" for -1, "Value List Size" for -2, empty for another position outside the control list.
    QString controlName(int pos) const;

Q_SIGNALS:
    //! The value set was replaced or recomputed as a whole.
    void valuesLoaded();
    //! The answer to a definition read from device was processed, merged or not.
    void deviceAddedToDefinition(Tebik::Device *device);
    void overflowStateChanged();
    //! setValue stored value for pos.
    void valueChanged(int pos, QVariant value);
    void bypassCtlStateChanged(int pos, bool isBypass);
    void bypassCusConStateChanged(bool isBypass);

protected:
    /*!
     * Stores a control's bypass flag in values and emits bypassCtlStateChanged
     * when it changed. Returns whether it changed; a position outside the
     * value list changes nothing.
     */
    bool storeCtlBypass(Tebik::CusConValues &values, int pos, bool isBypass);
    //! The same for the whole controller, with bypassCusConStateChanged.
    bool storeBypass(Tebik::CusConValues &values, bool isBypass);
};

} // namespace Cus
} // namespace Tebil
