#pragma once

#include "zuv/designer/abstractconfigurationwidget.h"

#include <QList>

class EqEditor;
class QGroupBox;
class QTabWidget;

namespace Tebik {
class DelayEditor;
class UiPresetConnector;
} // namespace Tebik

/*!
 * The "EQ / Gain" tab: per input its gain, delay, master EQs and room EQs
 * (two filtered views of one EQ list), per output its mute, gain and delay.
 * The inputs are tabs of a tab widget above the output group boxes.
 */
class EqConfigurationWidget : public AbstractConfigurationWidget
{
    Q_OBJECT

public:
    //! The tab holds pages for this many inputs; further inputs have none.
    static constexpr int maxInputPages = 8;

    explicit EqConfigurationWidget(PresetManager *presetManager, QWidget *parent = nullptr);

    QString title() const override;

    int currentInput() const;
    void setCurrentInput(int input);

    void applySampleRate();
    void applyDelayStepMode();
    //! Delay editors and bound fields are brought up to date; the input tabs are rebuilt, the first selected.
    void updateInputTabs();

    QTabWidget *inputTabWidget() const { return mInputTabs; }
    const QList<QWidget *> &inputPages() const { return mInputPages; }
    const QList<EqEditor *> &masterEqEditors() const { return mMasterEditors; }
    const QList<EqEditor *> &roomEqEditors() const { return mRoomEditors; }
    const QList<Tebik::DelayEditor *> &delayEditors() const { return mDelayEditors; }

Q_SIGNALS:
    void currentInputChanged();

protected:
    QWidget *createHeaderWidget() override;
    void buildOutputPage(QWidget *page, int output) override;
    void updateOutputPage(int output) override;
    void afterRefresh() override;
    QString copyButtonText() const override;
    void copyTo(Tebik::DPreset *target) override;

private:
    void onValueChanged(const Tebik::TIAddr &addr);

    Tebik::UiPresetConnector *mConnector;
    QTabWidget *mInputTabs;
    QList<QWidget *> mInputPages;
    QList<EqEditor *> mMasterEditors;
    QList<EqEditor *> mRoomEditors;
    QList<QGroupBox *> mMasterGroups;
    QList<Tebik::DelayEditor *> mDelayEditors;
};
