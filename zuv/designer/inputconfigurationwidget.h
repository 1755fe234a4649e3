#pragma once

#include "zuv/designer/abstractconfigurationwidget.h"

#include <QList>

class QComboBox;

namespace Tebik {
class UiPresetConnector;
} // namespace Tebik

/*!
 * The "Inputs" tab: the gain of each input family the device offers, the
 * fallbacks between them and, per output, the input that feeds it and
 * whether the user may change that output later. What the device offers is
 * /context/available-inputs.
 */
class InputConfigurationWidget : public AbstractConfigurationWidget
{
    Q_OBJECT

public:
    explicit InputConfigurationWidget(PresetManager *presetManager, QWidget *parent = nullptr);

    QString title() const override;

    //! The "From Input" choices of the output: every available input, selectable when there are two or more.
    void fillInputChoices(int output, const QList<int> &available);
    //! "User Choice 1", "Fixed to AES 1", "AES 1", ...
    static QString inputChoiceText(int inputType, const QList<int> &available);

    //! The "From Input" combo box of each output page.
    const QList<QComboBox *> &inputChoiceBoxes() const { return mInputBoxes; }

protected:
    void buildOutputPage(QWidget *page, int output) override;
    QWidget *createHeaderWidget() override;
    QWidget *createFooterWidget() override;
    void updateOutputPage(int output) override;
    void afterRefresh() override;
    void afterInit() override;
    QString copyButtonText() const override;
    void copyTo(Tebik::DPreset *target) override;
    bool disablesOffOutputs() const override;

private:
    QList<QComboBox *> mInputBoxes;
    Tebik::UiPresetConnector *mConnector;
};
