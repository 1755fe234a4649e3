#pragma once

#include "zuv/designer/abstractconfigurationwidget.h"

#include <QList>

class LimiterEditor;

namespace Tebik {
class AmplifierCharacteristic;
class EmptyRoomHint;
} // namespace Tebik

/*!
 * The "Limiter" tab: per output its speaker impedance, amplifier gain and
 * power, DAC level, limiter type and band limiters. Pages of virtual
 * outputs are disabled: only physical outputs reach an amplifier channel.
 */
class LimiterConfigurationWidget : public AbstractConfigurationWidget
{
    Q_OBJECT

public:
    explicit LimiterConfigurationWidget(PresetManager *presetManager, QWidget *parent = nullptr);

    QString title() const override;
    const QList<LimiterEditor *> &editors() const { return mEditors; }

protected:
    void buildOutputPage(QWidget *page, int output) override;
    void afterInit() override;
    void updateOutputPage(int output) override;
    QString copyButtonText() const override;
    void copyTo(Tebik::DPreset *target) override;
    bool disablesVirtualOutputs() const override;

private:
    const Tebik::AmplifierCharacteristic *mAmpModel;
    QList<LimiterEditor *> mEditors;
    Tebik::EmptyRoomHint *mOffHint = nullptr;
};
