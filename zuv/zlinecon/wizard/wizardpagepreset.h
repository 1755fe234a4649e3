#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QWizardPage>

namespace Tebik {
class DPreset;
}

namespace ZlineCon {

class XoverPresetFinder;

/*!
 * The add-channel wizard's first page: the speaker preset of the channel,
 * picked in an embedded finder and written into the channel's
 * "speaker-preset-ref" of the preset the wizard edits.
 */
class WizardPagePreset : public QWizardPage
{
    Q_OBJECT

public:
    //! The finder has its views set up; the page becomes its parent.
    WizardPagePreset(Tebik::DPreset *preset, const Tebik::TIAddr &channel, XoverPresetFinder *finder,
                     QWidget *parent = nullptr);

    bool isComplete() const override;
    //! What the page still needs before the wizard goes on; empty once it is complete.
    QString incompleteReason() const;
    XoverPresetFinder *finder() const { return mFinder; }

public Q_SLOTS:
    void onFinderSelectionChanged();

private:
    XoverPresetFinder *mFinder;
    Tebik::DPreset *mPreset;
    Tebik::TIAddr mRefAddress;
};

} // namespace ZlineCon
