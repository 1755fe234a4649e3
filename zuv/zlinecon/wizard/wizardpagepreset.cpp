/*
 * Ties an embedded speaker preset finder to one channel's reference item in the preset tree. The
 * stored reference is read once, in the constructor, to set the finder's selection; from then on
 * each selection change flows the other way, into the tree, and makes the wizard ask again whether
 * the page is complete.
 */
#include "zuv/zlinecon/wizard/wizardpagepreset.h"

#include "zuv/zlinecon/xoverpresets/xoverpresetfinder.h"

#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"

#include <QVBoxLayout>

namespace ZlineCon {

WizardPagePreset::WizardPagePreset(Tebik::DPreset *preset, const Tebik::TIAddr &channel, XoverPresetFinder *finder,
                                   QWidget *parent)
    : QWizardPage(parent)
    , mFinder(finder)
    , mPreset(preset)
    , mRefAddress(channel.child(QStringLiteral("speaker-preset-ref")))
{
    setTitle(tr("Please select speaker preset"));
    // A channel without a reference item opens on nothing, as one with an empty reference does.
    const Tebik::TreeItem *ref = mPreset->findItem(mRefAddress);
    mFinder->selectPreset(ref ? Tebil::speakerPresetRefKey(*ref) : Tebik::XoverPresetId());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mFinder);
    // Connected only after selectPreset, which emits selectionChanged itself; connected earlier,
    // merely opening the page would already write to the preset.
    connect(mFinder, &XoverPresetFinder::selectionChanged, this, &WizardPagePreset::onFinderSelectionChanged);
}

bool WizardPagePreset::isComplete() const
{
    return mFinder->hasSelectedPreset();
}

QString WizardPagePreset::incompleteReason() const
{
    return isComplete() ? QString()
                        : tr("Pick a speaker preset first: a product line, one of its speakers, then one of the "
                             "speaker's presets.");
}

void WizardPagePreset::onFinderSelectionChanged()
{
    const Tebik::XoverPresetId key = mFinder->selectedPresetKey();
    // With no single preset selected the key is empty; the last reference written then stays in
    // the tree while the page counts as incomplete.
    if (!key.presetId.isEmpty())
        Tebil::writeSpeakerPresetRef(*mPreset, mRefAddress, key);
    Q_EMIT completeChanged();
}

} // namespace ZlineCon
