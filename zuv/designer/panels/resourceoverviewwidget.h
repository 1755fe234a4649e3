#pragma once

#include <QGroupBox>

class PresetManager;
class QLabel;
class QProgressBar;

namespace Tebik {
class TIAddr;
}

namespace Tebil {
class AbstractResource;
}

//! How much of each DSP resource the working preset uses, below its validation report.
class ResourceOverviewWidget : public QGroupBox
{
    Q_OBJECT

public:
    explicit ResourceOverviewWidget(PresetManager *model, QWidget *parent = nullptr);

    //! Bar styles below 0.9 of the capacity, up to 1.0, and above or without capacity.
    static const QString lowStyle;
    static const QString middleStyle;
    static const QString overflowStyle;

    void updateAll();
    void updateValues();
    static void updateBar(QProgressBar *bar, const Tebil::AbstractResource &resource);
    void onPresetValueChanged(const Tebik::TIAddr &addr);

    QLabel *reportLabel() const { return mReport; }
    QProgressBar *delayMemBar() const { return mDelayMem; }
    QProgressBar *firTapsBar() const { return mFirTaps; }
    QProgressBar *biquadsBar() const { return mBiquads; }
    QProgressBar *inputsBar() const { return mInputs; }

private:
    PresetManager *mModel;
    QLabel *mReport;
    QLabel *mDelayMemLabel;
    QProgressBar *mDelayMem;
    QProgressBar *mFirTaps;
    QLabel *mBiquadsLabel;
    QProgressBar *mBiquads;
    QLabel *mInputsLabel;
    QProgressBar *mInputs;
};
