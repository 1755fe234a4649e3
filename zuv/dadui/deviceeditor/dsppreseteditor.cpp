/*
 * Turns a device's DSP preset into a tool box of channel pages and keeps the pages in step with
 * that preset. A device leads to its preset, and a new preset, a change under its device node or a
 * new base preset leads to a full rebuild, while smaller value changes only refresh titles, mute
 * marks or speaker preset texts. The rebuild empties the lists of widgets and models that the
 * refresh methods walk, so they hold entries for the current pages only. The init call belongs
 * before the first device: it stores the scenario and facade without refreshing pages that already
 * exist. Edits that replace channel data go through a preset provider made for the current device.
 */
#include "zuv/dadui/deviceeditor/dsppreseteditor.h"

#include "zuv/dad/deviceeditor/dspchanneltitle.h"
#include "zuv/devicetable/abstractconwindowfactory.h"

#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/mapping/abstractmappeddevice.h"
#include "tebil/scenario/mapping/devicemapper.h"
#include "tebil/scenario/presets/presetprovidera2o.h"
#include "tebil/speakerdefs/libraries/dsddddfacade.h"
#include "tebil/devpresets/lists/xoverpresetlistmodel.h"

#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/binpreset/da/mutestates.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/widgets/editors/delay192editor.h"
#include "tebik/widgets/editors/delayeditor.h"
#include "tebik/widgets/editors/uipresetconnector.h"
#include "tebik/widgets/eq/eqtablemodels.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace Zuv::Dad {

namespace {

Q_LOGGING_CATEGORY(lcDspPresetEditor, "zuv.dad.dsppreseteditor")

const Tebik::TIAddr dspEditorBasePresetAddress{QStringLiteral("context"), QStringLiteral("base-preset")};

} // namespace

// The empty tool box made here keeps mToolBox non-null for the accessors until the first rebuild
// swaps it out.
DspPresetEditor::DspPresetEditor(QWidget *parent)
    : DeviceEditorPane(parent)
    , mLayout(new QVBoxLayout(this))
    , mToolBox(new QToolBox(this))
{
    mLayout->setContentsMargins(0, 0, 0, 0);
    mLayout->addWidget(mToolBox);
}

DspPresetEditor::~DspPresetEditor() = default;

void DspPresetEditor::setLeastHeight(int height)
{
    mLeastHeight = height;
    // The hint depends on mLeastHeight, so the surrounding layout has to be told to ask for it
    // again.
    updateGeometry();
}

QSize DspPresetEditor::minimumSizeHint() const
{
    // expandedTo takes the larger value of each dimension, and the width of 0 leaves the base
    // width alone. A base hint of 300x200 with a least height of 450 gives 300x450, and with 150
    // it stays 300x200.
    return DeviceEditorPane::minimumSizeHint().expandedTo(QSize(0, mLeastHeight));
}

// Stores borrowed pointers, which must outlive their use here; only the facade is shared. A second
// call would add the signal connections again.
void DspPresetEditor::init(Zuv::Sui::AbstractConWindowFactory *windowFactory,
                           const Tebik::DeviceConfigRepo *repository, Tebil::DeviceMapper *mapper,
                           std::shared_ptr<Tebil::DsdDddFacade> facade, Tebil::Scenario *scenario)
{
    mWindowFactory = windowFactory;
    mRepository = repository;
    mMapper = mapper;
    mFacade = std::move(facade);
    mScenario = scenario;
    if (scenario) {
        connect(scenario, &Tebik::SqlSingeltonTable::somethingChanged, this, [this](const QString &column) {
            if (column == QLatin1String("temperature"))
                updateTemperature();
        });
    }
    // A reset of the preset list can change the names shown on the buttons, so the texts are
    // looked up again.
    if (mFacade && mFacade->presetListModel()) {
        connect(mFacade->presetListModel(), &QAbstractItemModel::modelReset, this,
                &DspPresetEditor::updateSpeakerPresetTexts);
    }
}

void DspPresetEditor::setDeviceObject(Tebil::DeviceObject *object)
{
    // The base version is named explicitly because this class's setObject calls setDeviceObject,
    // and a virtual call would recurse without end.
    DeviceEditorPane::setObject(object);
    // Set before the preset, since the rebuild that setPreset starts reads the vendor from
    // mDevice.
    mDevice = object;
    setPreset(object ? object->dspPreset() : nullptr);
}

void DspPresetEditor::setPreset(Tebik::DPreset *preset)
{
    // mPreset is a QPointer and turns null by itself when the preset is destroyed, so a null
    // argument can equal it while pages of the dead preset still stand. A remaining mConnector
    // reveals that case and lets the call go on to clear them.
    if (preset == mPreset && (preset || !mConnector))
        return;
    if (mPreset)
        disconnect(mPreset, nullptr, this, nullptr);
    mPreset = preset;
    if (preset) {
        connect(preset, &Tebik::DPreset::presetChanged, this, &DspPresetEditor::rebuild);
        // Only children added to or removed from a node tagged "device" change the set of
        // channels. A change whose parent ends in another tag, such as "input", is ignored here.
        connect(preset, &Tebik::DPreset::structureChanged, this,
                [this](const Tebik::TIAddr &parent, Tebik::ChangeType, const Tebik::TIAddr &) {
                    if (!parent.isEmpty() && parent.last().tag == QLatin1String("device"))
                        rebuild();
                });
        connect(preset, &Tebik::DPreset::valueChanged, this, &DspPresetEditor::onPresetValueChanged);
    }
    rebuild();
}

// Looks the model up by page position, so mEqModels has to stay in page order with one entry for
// each page. An empty tool box has the index -1 and gives null, as does a model that has been
// destroyed.
Tebik::EqTableModel *DspPresetEditor::currentEqModel() const
{
    const int index = mToolBox->currentIndex();
    if (index < 0 || index >= mEqModels.size())
        return nullptr;
    return mEqModels.at(index);
}

QString DspPresetEditor::currentChannelName() const
{
    return mToolBox->itemText(mToolBox->currentIndex());
}

// True only for config type 4001 with vendor 4. A null vendor value counts as 255 and so gives
// false. The answer decides both how titles are numbered and whether rebuild hides channels.
bool DspPresetEditor::vendorFourNumbering() const
{
    if (!mPreset || mPreset->configTypeId() != 4001 || !mDevice)
        return false;
    const QVariant vendor = mDevice->value(QStringLiteral("dsp.vendor_id"));
    return (vendor.isNull() ? 255 : vendor.toInt()) == 4;
}

QString DspPresetEditor::titleOf(const Tebik::TIAddr &channel, bool numbered) const
{
    return mPreset ? dspChannelTitle(*mPreset, channel, numbered) : QString();
}

// Replaces the whole tool box instead of patching pages. The lists go first because their entries
// belong to the pages about to be dropped, and the mute and speaker preset maps hold plain
// pointers that would dangle.
void DspPresetEditor::rebuild()
{
    mEqModels.clear();
    mDelayEditors.clear();
    mDelay192Editors.clear();
    mMuteButtons.clear();
    mSpeakerPresetButtons.clear();

    auto *box = new QToolBox(this);
    box->setObjectName(QStringLiteral("channelToolBox"));
    // replaceWidget returns the layout item of the old widget and leaves it to the caller, so the
    // delete frees that item and not the tool box.
    delete mLayout->replaceWidget(mToolBox, box, Qt::FindChildrenRecursively);
    mToolBox->hide();
    // Deletion waits for the event loop because a rebuild can be set off by an edit made in one of
    // the old widgets, which is then still on the call stack.
    mToolBox->deleteLater();
    mToolBox = box;

    if (!mPreset) {
        mConnector.reset();
        return;
    }
    // Made before the pages so that it is there for their widgets to bind to; assigning it also
    // drops the connector of the former pages.
    mConnector = std::make_unique<Tebik::UiPresetConnector>(mPreset.data(), nullptr);

    Tebik::TIBAList patterns{QStringLiteral("device"), QStringLiteral("input"), Tebik::TIBA::Wildcard()};
    patterns += Tebik::TIBAList{QStringLiteral("device"), QStringLiteral("output"), Tebik::TIBA::Wildcard()};
    const QList<Tebik::TIAddr> channels = mPreset->addresses(patterns);
    const bool numbered = vendorFourNumbering();
    const QList<Tebik::TIAddr> hidden =
        numbered ? Tebil::Amp2::matchingPresetAddresses(mPreset) : QList<Tebik::TIAddr>();
    for (const Tebik::TIAddr &channel : channels) {
        // An output gets a page only if its "active" item exists and is true. Inputs skip this
        // test.
        if (channel.last().tag == QLatin1String("output")) {
            const Tebik::TIAddr active = channel.child(QStringLiteral("active"));
            if (!mPreset->contains(active) || !mPreset->value(active).toBool())
                continue;
        }
        if (hidden.contains(channel))
            continue;
        QWidget *page = createChannelPage(channel);
        // The page carries its address so that updateChannelTitles can find the channel again from
        // the page alone, even though skipped channels make page numbers differ from channel
        // numbers.
        page->setProperty("channel", QVariant::fromValue(channel));
        mToolBox->addItem(page, QIcon(), titleOf(channel, numbered));
    }
    showPagesWhole(mToolBox);
    // Connected after the pages are in, because QToolBox already reports a current change when the
    // first page is added. The icons and the signal are then handled once at the end, for the
    // finished box.
    connect(mToolBox, &QToolBox::currentChanged, this, [this]() {
        updatePageIcons();
        Q_EMIT currentEqChanged();
    });

    updatePageIcons();
    // The temperature goes to the delay editors before refreshAll fills in the values.
    updateTemperature();
    mConnector->refreshAll();
    updateMuteStates();
    updateSpeakerPresetTexts();
    Q_EMIT currentEqChanged();
}

// A new base preset rebuilds everything, which makes the smaller updates needless. The other tests
// look at tags, and the empty address is turned away first because last() needs an entry.
void DspPresetEditor::onPresetValueChanged(const Tebik::TIAddr &address)
{
    if (address == dspEditorBasePresetAddress) {
        rebuild();
        return;
    }
    if (address.isEmpty())
        return;
    if (address.last().tag == QLatin1String("name"))
        updateChannelTitles();
    if (address.last().tag == QLatin1String("mute"))
        updateMuteStates();
    if (address.containsTag(QStringLiteral("speaker-preset-ref")))
        updateSpeakerPresetTexts();
}

void DspPresetEditor::updateChannelTitles()
{
    const bool numbered = vendorFourNumbering();
    for (int i = 0; i < mToolBox->count(); ++i) {
        const auto channel = mToolBox->widget(i)->property("channel").value<Tebik::TIAddr>();
        mToolBox->setItemText(i, titleOf(channel, numbered));
    }
}

// Marks the open page with the up chevron and the others with the down one. Both icons are fetched
// on the first call only and shared by all editors, so the global style has to exist by then.
void DspPresetEditor::updatePageIcons()
{
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    static const QIcon up = style ? style->icon(QStringLiteral("chevron-up"), 1, QString()) : QIcon();
    static const QIcon down = style ? style->icon(QStringLiteral("chevron-down"), 1, QString()) : QIcon();
    for (int i = 0; i < mToolBox->count(); ++i)
        mToolBox->setItemIcon(i, i == mToolBox->currentIndex() ? up : down);
}

void DspPresetEditor::updateTemperature()
{
    if (!mScenario)
        return;
    const double temperature = mScenario->value(QStringLiteral("temperature")).toDouble();
    // The entries are QPointers, so an editor destroyed since the last rebuild reads as null and
    // is passed over.
    for (Tebik::DelayEditor *editor : qAsConst(mDelayEditors)) {
        if (editor)
            editor->setTemperature(temperature);
    }
    for (Tebik::Delay192Editor *editor : qAsConst(mDelay192Editors)) {
        if (editor)
            editor->setTemperature(temperature);
    }
}

// Recomputes the marks of all channels with mute buttons, whichever mute item changed.
void DspPresetEditor::updateMuteStates()
{
    if (!mPreset)
        return;
    for (auto it = mMuteButtons.cbegin(); it != mMuteButtons.cend(); ++it) {
        const Tebil::Amp2::MuteStates states = Tebil::Amp2::MuteStates::fromPreset(*mPreset, it.key());
        if (it->own)
            Tebik::setStyleFlag(it->own, "extMute", states.isChanPartiallyMuted());
        const QList<bool> &flags = states.channelMutes();
        // The loop below uses one index for flags and buttons, so differing sizes are logged and
        // this channel's outputs are skipped. The mark on its own button is already set by then.
        if (flags.size() != it->outputs.size()) {
            qCWarning(lcDspPresetEditor) << "Channel" << it.key().toString() << "unexpected nOutput mismatch:"
                                         << it->outputs.size() << "buttons, " << flags.size() << "chans";
            continue;
        }
        // The routed outputs in the order of the buttons, which the lists of the states follow too.
        const QList<Tebik::TIAddr> routed = Tebil::Amp2::channelOutputMap(*mPreset, it.key()).values();
        // Only the flags were compared with the buttons, so the loop checks this list and the
        // routed one by themselves before setting a tooltip. A routed output with index 2 is named
        // "OUT 3".
        const QList<bool> &own = states.outputMutes();
        for (int i = 0; i < flags.size(); ++i) {
            Tebik::setStyleFlag(it->outputs.at(i), "extMute", flags.at(i));
            // Said as the line controller's output buttons say it, where a bare "Mute" left a new channel's
            // muted outputs unexplained.
            if (i < routed.size() && i < own.size())
                it->outputs.at(i)->setToolTip(Tebil::Amp2::outputMuteToolTip(
                    tr("OUT %1").arg(routed.at(i).last().index + 1), own.at(i), flags.at(i)));
        }
    }
}

void DspPresetEditor::updateSpeakerPresetTexts()
{
    if (!mPreset || !mFacade)
        return;
    for (auto it = mSpeakerPresetButtons.cbegin(); it != mSpeakerPresetButtons.cend(); ++it) {
        const Tebik::XoverPresetInfoProvider::Info info =
            Tebil::xoverPresetInfoOfChannel(*mPreset, it.key(), *mFacade);
        it.value()->setText(Tebil::displayNameWithDetail(info));
    }
}

// Needs a device and a window factory; without a mapper the provider simply gets a null mapped
// device. The wizard receives the provider as a unique_ptr and owns it from then on.
void DspPresetEditor::openSpeakerPresetWizard(const Tebik::TIAddr &channel)
{
    if (!mDevice || !mWindowFactory)
        return;
    QObject *mapped = mMapper ? mMapper->mappedDeviceFor(mDevice) : nullptr;
    QWidget *wizard = mWindowFactory->openAddChannelWizard(
        std::make_unique<Tebil::PresetProviderA2o>(mDevice.data(), mapped), channel, this);
    // The wizard works on this device, so it closes when the device is destroyed.
    if (wizard)
        connect(mDevice, &QObject::destroyed, wizard, &QWidget::close);
}

// Asks first, then resets the channel in the preset and pushes the result. The provider is made
// before the question, but its preset is fetched only after it, since the dialog runs an event
// loop.
void DspPresetEditor::deleteChannel(const Tebik::TIAddr &channel)
{
    QObject *mapped = (mMapper && mDevice) ? mMapper->mappedDeviceFor(mDevice) : nullptr;
    Tebil::PresetProviderA2o provider(mDevice.data(), mapped);
    const QString name = mPreset ? mPreset->value(channel.child(QStringLiteral("name"))).toString() : QString();

    QMessageBox box(QMessageBox::Question, tr("Apply Changes?"), tr("Delete Channel \"%1\"?").arg(name),
                    QMessageBox::NoButton, this);
    // The name comes from a device preset: it is shown as it is, never as markup.
    box.setTextFormat(Qt::PlainText);
    QPushButton *deleteButton = box.addButton(tr("Delete"), QMessageBox::AcceptRole);
    deleteButton->setProperty("ziz4_style", QStringLiteral("destructive"));
    box.addButton(QMessageBox::Cancel);
    // Any result other than the Delete button, such as Cancel, leaves the preset untouched.
    if (Tebik::Prompt::instance().exec(box) != deleteButton)
        return;
    // The owner may have gone while the question was open.
    Tebik::DPreset *target = provider.preset();
    if (!target)
        return;
    // The reset is done on a clone and handed over in a single assign, so the live preset never
    // holds a half reset channel. The push comes last because it has to send the new state.
    const std::unique_ptr<Tebik::DPreset> copy = target->clone();
    Tebil::resetChannel(*copy, channel);
    target->assign(*copy, true);
    provider.pushPreset();
}

} // namespace Zuv::Dad
