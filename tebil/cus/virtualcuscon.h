#pragma once

#include "tebil/cus/abstractcuscon.h"

#include <QHash>

namespace Tebil {
namespace Cus {

class DefinitionModel;

/*!
 * The custom controller of the creator's preview: it belongs to no device
 * and only stores values. Its definition and values follow the creator's
 * definition model; the values set here are installed with the definition
 * as its initial values.
 */
class VirtualCusCon : public AbstractCusCon
{
    Q_OBJECT

public:
    //! The model is not owned.
    explicit VirtualCusCon(DefinitionModel *model, QObject *parent = nullptr);
    ~VirtualCusCon() override;

    const Tebik::CusConDefinition &definition() const override { return mDefinition; }
    const Tebik::CusConValues &values() const override { return mValues; }
    const QSet<Tebik::Device *> devices() const override { return mDevices; }
    void setValue(int pos, QVariant value) override;
    void setCtlBypass(int pos, bool isBypass) override;
    void setBypass(bool isBypass) override;
    DefinitionState state() const override { return DefinitionState::Complete; }
    ValueState valueState() const override { return ValueState::InSync; }
    QSet<Tebik::Device *> resourceStateFor(int pos) const override;
    Tebik::Device *deviceForUniqueId(uint32_t uniqueId) const override;

    /*!
     * Whether the EQ at pos differs from its control's default. Once set,
     * an EQ counts as changed until the model resets, inserts or removes
     * controls or changes its band count, even if set back to the default.
     */
    bool eqDiffersFromDefault(int pos) const;
    //! Takes over a whole value set (a file's, say); mute controls show no state. Emits nothing.
    void setValues(const Tebik::CusConValues &values);

Q_SIGNALS:
    void definitionChanged();
    void eqDefaultnessStateChanged();

private:
    void rebuildDefinition();
    void onModelReset();
    void onRowsInserted(int first, int last);
    void onRowsRemoved(int first, int last);
    void onNEqsChanged(const QModelIndex &ctlIdx);

    DefinitionModel *mModel;
    QSet<Tebik::Device *> mDevices;
    Tebik::CusConDefinition mDefinition;
    Tebik::CusConValues mValues;
    //! By position: whether the EQ differs from its default; missing until compared.
    mutable QHash<int, bool> mEqDiffers;
};

} // namespace Cus
} // namespace Tebil
