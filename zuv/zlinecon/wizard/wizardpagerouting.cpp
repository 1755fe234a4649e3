/*
 * Edits a new channel inside a working preset in two ways. Name and colour are bound to the tree
 * by a connector that writes straight through, while the output table and the input mix keep their
 * own state, filled by initializePage and written back by acceptChannel. Changes in the output
 * table pass their labels to the input mix and make the wizard ask again for completeness; value
 * changes in the tree come back through onPresetValueChanged and refresh the affected parts of the
 * tables. The widgets and connections are made once in the constructor, and mInitialised holds the
 * refreshes back until the tables have been loaded.
 */
#include "zuv/zlinecon/wizard/wizardpagerouting.h"

#include "zuv/zlinecon/routing/inputmixwidget.h"
#include "zuv/zlinecon/routing/outputconfigurationwidget.h"

#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/config/devicefamily.h"
#include "tebik/preset/device/devicetypeconstants.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/widgets/editors/colourbutton.h"
#include "tebik/widgets/editors/uipresetconnector.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebil/devconfig/inputselection.h"

#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ZlineCon {

namespace {

QLabel *routingPageLabel(const QString &text, const char *style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("ziz4_style", QString::fromLatin1(style));
    return label;
}

QFrame *routingPageLine(const char *name, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

WizardPageRouting::WizardPageRouting(Tebik::DPreset *work, const Tebik::TIAddr &channel,
                                     const Tebik::XoverPresetInfoProvider *provider, bool setDefaults,
                                     bool networkInputs, QWidget *parent)
    : ChannelRoutingPage(parent)
    , mWork(work)
    , mChannel(channel)
    , mProvider(provider)
    , mSetDefaults(setDefaults)
{
    // The form comes first: the connections, the validator and the connector below use widgets
    // that buildForm creates, and those pointers are null until then.
    buildForm(networkInputs);
    connect(mOutConfigWidget, &OutputConfigurationWidget::configurationChanged, this,
            &WizardPageRouting::onConfigurationChanged);

    auto *validator = new Tebil::DeviceStringValidator(mNameEdit);
    validator->setupForDevice(Tebik::typeIdV4T176M1, 1);
    mNameEdit->setValidator(validator);
    Tebik::repolishOnValidation(mNameEdit, [](const QString &name) {
        return Tebil::deviceNameRefusal(name, Tebil::DeviceNameKind::Channel);
    });
    // A channel is not made without a name: the tab and the notices would show none.
    connect(mNameEdit, &QLineEdit::textChanged, this, &WizardPageRouting::completeChanged);

    // A child of the preset: the wizard may drop the page's widgets first, and the connector lets go of them.
    mConnector = new Tebik::UiPresetConnector(mWork);
    mConnector->connectEditor(mNameEdit, mChannel.child(QStringLiteral("name")));
    mConnector->connectEditor(mColourButton, mChannel.child(QStringLiteral("colour")));
    mColourButton->setText(tr("Colour..."));
    mColourButton->setTitle(tr("Pick Channel Colour..."));

    // Listens to the whole tree, so edits made by the connector and edits from elsewhere arrive
    // alike; onPresetValueChanged picks out the few that matter.
    connect(mWork, &Tebik::DPreset::valueChanged, this, &WizardPageRouting::onPresetValueChanged);
    connect(mChangePresetButton, &QPushButton::clicked, this, &ChannelRoutingPage::presetChangeRequested);
}

// If the working preset went first it took the connector with it; the QPointer is then null and
// the delete does nothing.
WizardPageRouting::~WizardPageRouting()
{
    // Without the page's widgets the connector has nothing left to bind.
    delete mConnector;
}

void WizardPageRouting::buildForm(bool networkInputs)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZlineCon__WizardPageRouting"));
    setWindowTitle(tr("WizardPage"));
    setTitle(tr("Please configure your inputs and outputs"));

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSizeConstraint(QLayout::SetMinimumSize);
    grid->setHorizontalSpacing(9);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    QLabel *nameHeading = routingPageLabel(tr("Channel Name"), "secondary", this);
    nameHeading->setObjectName(QStringLiteral("label"));
    QLabel *presetHeading = routingPageLabel(tr("Speaker Preset"), "secondary", this);
    presetHeading->setObjectName(QStringLiteral("label_2"));
    grid->addWidget(nameHeading, 0, 0);
    grid->addWidget(presetHeading, 0, 1);

    auto *nameRow = new QHBoxLayout;
    nameRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    nameRow->setSpacing(0);
    mNameEdit = new QLineEdit(this);
    mNameEdit->setObjectName(QStringLiteral("nameEdit"));
    mNameEdit->setProperty("blockPos", QStringLiteral("left"));
    mColourButton = new Tebik::ColourButton(this);
    mColourButton->setObjectName(QStringLiteral("colourButton"));
    mColourButton->setProperty("blockPos", QStringLiteral("right"));
    nameRow->addWidget(mNameEdit);
    nameRow->addWidget(mColourButton);
    grid->addLayout(nameRow, 2, 0);

    auto *presetRow = new QHBoxLayout;
    presetRow->setObjectName(QStringLiteral("horizontalLayout"));
    // The text here is only a placeholder; initializePage replaces it with the name of the
    // channel's own preset.
    mPresetNameLabel = routingPageLabel(tr("W27 Front"), "primary", this);
    mPresetNameLabel->setObjectName(QStringLiteral("presetNameLabel"));
    // Names come from devices and definition files: shown as typed, never as markup.
    mPresetNameLabel->setTextFormat(Qt::PlainText);
    mChangePresetButton = new QPushButton(tr("Change"), this);
    mChangePresetButton->setObjectName(QStringLiteral("changePresetButton"));
    mChangePresetButton->setProperty("ziz4_style", QStringLiteral("text"));
    presetRow->addWidget(mPresetNameLabel);
    presetRow->addWidget(mChangePresetButton);
    grid->addLayout(presetRow, 2, 1);

    grid->addWidget(routingPageLine("line", this), 4, 0, 1, 2);
    QLabel *outputHeading = routingPageLabel(tr("<h3>Output Configuration</h3>"), "heading", this);
    outputHeading->setObjectName(QStringLiteral("label_4"));
    grid->addWidget(outputHeading, 5, 0, 1, 2);

    mOutConfigWidget = new OutputConfigurationWidget(this);
    mOutConfigWidget->setObjectName(QStringLiteral("outConfigWidget"));
    mOutConfigWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    mOutConfigWidget->setHighlightedChannel(mChannel);
    grid->addWidget(mOutConfigWidget, 6, 0, 1, 2);

    grid->addWidget(routingPageLine("line_2", this), 7, 0, 1, 2);
    QLabel *mixHeading = routingPageLabel(tr("<h3>Input Mix</h3>"), "heading", this);
    mixHeading->setObjectName(QStringLiteral("label_5"));
    grid->addWidget(mixHeading, 8, 0, 1, 2);

    mInputMixWidget = new InputMixWidget(this);
    mInputMixWidget->setObjectName(QStringLiteral("inputMixWidget"));
    mInputMixWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    mInputMixWidget->setHighlightedChannel(mChannel);
    mInputMixWidget->setNetworkInputsAvailable(networkInputs);
    grid->addWidget(mInputMixWidget, 9, 0, 1, 2);
}

// Runs when the wizard enters the page, and again after a return from an earlier page, so a preset
// changed there is picked up by looking the info up anew. With mSetDefaults a second entry also
// sets name and colour again.
void WizardPageRouting::initializePage()
{
    const Tebik::XoverPresetInfoProvider::Info info = Tebil::xoverPresetInfoOfChannel(*mWork, mChannel, *mProvider);
    if (mSetDefaults) {
        // A speaker called W27 makes the channel "My W27".
        mWork->setValue(mChannel.child(QStringLiteral("name")), tr("My %1").arg(info.speakerComponentName), true);
        mWork->setValue(mChannel.child(QStringLiteral("colour")),
                        Tebik::GlobalStyleParams::instance()->cycleColour(mChannel.last().index));
    }
    // Without a fitting output group the channel stays unplaced; the output table lists that as a problem.
    Tebil::assignOutputsForXover(*mWork, mChannel, info, true);
    mPresetNameLabel->setText(Tebil::displayNameWithDetail(info));

    try {
        mInputMixWidget->readPreset(*mWork);
    } catch (const Tebik::Exception &e) {
        // An input type the table has no column for leaves the mix as it was; the rest of the page still works.
        qWarning().noquote() << "Input mix not shown:" << e.message();
    }
    // Has to follow assignOutputsForXover, whose placement the table reads from the tree; loaded
    // earlier, it would not show the new outputs.
    mOutConfigWidget->load(*mWork, *mProvider);
    mConnector->refreshAll();
    // Set only now: writing the defaults above may raise valueChanged while the tables are not yet
    // loaded, and the handler has to pass those changes by.
    mInitialised = true;
}

// Back to the state before loading, so that tree changes made while another page is open do not
// refresh tables that initializePage will fill again.
void WizardPageRouting::cleanupPage()
{
    mInitialised = false;
}

bool WizardPageRouting::isComplete() const
{
    // One test for both, so that Finish never greys without a reason or gives one while it can be pressed.
    return incompleteReason().isEmpty();
}

// Checks the name before the outputs and reports one kind of obstacle at a time. isComplete reads
// an empty text as complete, so a check added here must return words when it fails.
QString WizardPageRouting::incompleteReason() const
{
    if (!mNameEdit->hasAcceptableInput())
        return Tebil::deviceNameRefusal(mNameEdit->text(), Tebil::DeviceNameKind::Channel);
    const QStringList problems = mOutConfigWidget->problems();
    if (!problems.isEmpty())
        return tr("Place the channel on free outputs first: %1.").arg(problems.join(QStringLiteral("; ")));
    return QString();
}

// Writes the two tables into the tree, first the outputs, then the mix, and aligns the inputs only
// once both are there.
Tebik::TIAddr WizardPageRouting::acceptChannel()
{
    mOutConfigWidget->apply(*mWork);
    mInputMixWidget->writePreset(*mWork);
    // The bound editors wrote every edit as it was typed, so nothing waits to be submitted here.
    const Tebik::TreeItem *channelItem = mWork->item(mChannel);
    // The item pointer is held across the alignment and its address asked for afterwards, so the
    // caller gets the channel's place as it is then, not the mChannel the page began with.
    Tebil::alignInputsToOutputs(*mWork);
    return mWork->address(channelItem);
}

// The mix labels its outputs from the table's assignments, so they are handed on before
// completeChanged makes the wizard query the page.
void WizardPageRouting::onConfigurationChanged()
{
    mInputMixWidget->setOutputLabels(mOutConfigWidget->assignments());
    Q_EMIT completeChanged();
}

// Filters by the last tag of the address. A "colour" counts wherever it stands, but a "name" only
// beneath an "input", so renaming some other item causes no refresh; the two fallback tags touch
// the input mix alone.
void WizardPageRouting::onPresetValueChanged(const Tebik::TIAddr &addr)
{
    // An empty address has no last element to read.
    if (!mInitialised || addr.isEmpty())
        return;
    const QString &tag = addr.last().tag;
    if ((tag == QLatin1String("name") && addr.containsTag(QStringLiteral("input"))) || tag == QLatin1String("colour")) {
        mOutConfigWidget->refreshChannelNames(*mWork);
        mInputMixWidget->refreshChannelNames(*mWork);
    } else if (tag == QLatin1String("fallback-to-analog") || tag == QLatin1String("fallback-to-aes")) {
        mInputMixWidget->refreshFallbacks(*mWork);
    }
}

} // namespace ZlineCon
