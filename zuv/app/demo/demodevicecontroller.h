#pragma once

#include "zuv/app/demo/demodeviceservices.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace Tebik {
class DeviceConfigRepo;
class MockDevice;
} // namespace Tebik

namespace Tebil {
class Amp2MockDevice;
class VendorInformation;
class DsdPresetLibFacade;
class FirmwareRepositoryUniversal;
struct VirtualDeviceSpec;
} // namespace Tebil

namespace Zuv::Man {

/*!
 * The demonstration devices of the application: simulated devices made from
 * the developer projects of the demo folder, plus one demo amplifier. They
 * answer like real devices but stay unknown to the rest of the application
 * until they are first switched on; later switches only take them off line
 * and back. Custom controllers found in the same folder are installed on the
 * devices they were made for.
 */
class DemoDeviceController : public QObject
{
    Q_OBJECT

public:
    /*!
     * Builds the demo devices. The repository, registry and firmware
     * repository (which may be null) must outlive the controller.
     */
    DemoDeviceController(const Tebik::DeviceConfigRepo *repository, DemoDeviceRegistry *deviceManager,
                         const Tebil::FirmwareRepositoryUniversal *firmwareRepository,
                         const DemoStartOptions &options, CusConFileReader cusConReader = {},
                         QObject *parent = nullptr);
    ~DemoDeviceController() override;

    //! The window hands its custom-control manager over once it has one; not owned.
    void setCusConManager(DemoCusConLists *manager) { mCusConManager = manager; }
    //! The demo devices, owned by the controller.
    std::vector<Tebik::MockDevice *> devices() const;

    //! The "demo-projects" folder beside the executable.
    static QString defaultDemoFolder();
    /*!
     * While the demo devices are on, the vendor lists offer the vendor of the
     * demo amplifier "DEMO Amp", whose devices have model ids of their own:
     * the Designer can then export definition data that the demo amplifier
     * takes. Real devices carry that vendor id too, so it gets no name of the
     * demonstration.
     */
    static void offerDemoVendor(Tebil::VendorInformation &vendors, bool on);

public Q_SLOTS:
    void setDemoDevicesOnline(bool on);

private:
    void loadDemoProject(const QString &path, Tebil::VirtualDeviceSpec &spec);
    static void installSpeakerPresets(Tebil::Amp2MockDevice &amplifier, const Tebil::DsdPresetLibFacade &library);
    void sendCusCon(const QString &path);

    const Tebik::DeviceConfigRepo *mRepository;
    DemoDeviceRegistry *mDeviceManager;
    const Tebil::FirmwareRepositoryUniversal *mFirmwareRepository;
    DemoCusConLists *mCusConManager = nullptr;
    CusConFileReader mCusConReader;
    std::vector<std::unique_ptr<Tebik::MockDevice>> mDevices;
    bool mFirstSwitchOn = true;
};

} // namespace Zuv::Man
