#pragma once

#include "tebil/presetlibs/paddfacade.h"

#include <memory>

namespace Tebil {

class PowerAmpLibrary;

/*!
 * All power-amplifier libraries of the application as one preset library,
 * the "Local Power Amp Preset Library". Its preset tree follows the library:
 * it is built again whenever the library resets.
 */
class PaddFacadeBuiltInLib : public PaddFacade
{
    Q_OBJECT

public:
    //! The facade over library (not owned), without Qt parent.
    static std::shared_ptr<PaddFacadeBuiltInLib> create(PowerAmpLibrary *library);
    ~PaddFacadeBuiltInLib() override;

    quint8 vendorId() const override { return 255; }
    int version() const override { return 0; }
    QString name() const override;
    PowerAmpPresetListModel *presetListModel() const override { return mModel; }
    std::shared_ptr<AbstractPaddPresetDb> presetDb() const override { return nullptr; }
    std::unique_ptr<Tebik::DPreset> preset(const QString &libId, int row) const override;
    QPixmap picture(const QString &libId, int row) const override;

    //! Collects the info lists and product-line names of every library into the tree.
    void updatePapilModel();

private:
    explicit PaddFacadeBuiltInLib(PowerAmpLibrary *library);

    PowerAmpLibrary *mLibrary;
    PowerAmpPresetListModel *mModel;
};

} // namespace Tebil
