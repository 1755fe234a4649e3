// The page of one channel of the DSP preset editor: a grid of the rows the
// channel's items call for, and its EQ table below.

#include "zuv/dadui/deviceeditor/dsppreseteditor.h"

#include "zuv/dadui/curvefunctions.h"

#include "tebil/devconfig/inputselection.h"
#include "tebik/config/devicefamily.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/speakerdefs/components/filtersetpresets.h"

#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/widgets/editors/colourbutton.h"
#include "tebik/widgets/editors/delay192editor.h"
#include "tebik/widgets/editors/delayeditor.h"
#include "tebik/widgets/editors/uipresetconnector.h"
#include "tebik/widgets/eq/eqcopypastemanager.h"
#include "tebik/widgets/eq/eqtablemodels.h"
#include "tebik/widgets/eq/styledeqtabledelegate.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"
#include "tebik/widgets/inputs/lineedit.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/tables/fixedrelativecolumnsizetableview.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Zuv::Dad {

namespace {

// Without style parameters the icon is empty and the page can still be built.
QIcon channelPageIcon(const QString &name)
{
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    return style ? style->icon(name, 0, QString()) : QIcon();
}

//! An opacity effect on the widget, on exactly while the switch says so.
void dimWhile(QWidget *widget, QAbstractButton *button, bool dimWhenChecked, double opacity)
{
    // The effect belongs to the widget. A widget holds one graphics effect at a time, so a second
    // call on the same widget would replace the first.
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(opacity);
    widget->setGraphicsEffect(effect);
    // The start state is set by hand, since toggled reports later changes only. With
    // dimWhenChecked false an unchecked button dims the widget, with true a checked one does.
    effect->setEnabled(button->isChecked() == dimWhenChecked);
    // The effect is the connection's context, so the connection ends with it and the lambda cannot
    // reach a deleted effect.
    QObject::connect(button, &QAbstractButton::toggled, effect,
                     [effect, dimWhenChecked](bool checked) { effect->setEnabled(checked == dimWhenChecked); });
}

} // namespace

// Builds the page from top to bottom. The row helpers take the next free grid row and return the
// one after what they added, or the same number when the preset lacks their item, so no gaps
// arise: with name and gain but no delay or FIR, name is in row 0, gain in row 1 and mute in row
// 2.
QWidget *DspPresetEditor::createChannelPage(const Tebik::TIAddr &channel)
{
    auto *page = new QWidget(this);
    QWidget *eqView = nullptr;
    // Made before the grid although it stands below it, because the bypass row needs the table to
    // dim.
    QWidget *eqBlock = createEqBlock(channel, &eqView);

    auto *grid = new QGridLayout;
    int row = 0;
    row = addSpeakerPresetRow(channel, grid, row);
    row = addNameRow(channel, grid, row);
    row = addGainRow(channel, grid, row);
    row = addDelayRow(channel, grid, row);
    row = addDelay192Row(channel, grid, row);
    row = addFirRow(channel, grid, row);
    row = addMuteRow(channel, grid, row);
    row = addOutputMuteRows(channel, grid, row);
    addBypassEqRow(channel, grid, row, eqView);

    // The widgets were created as children of the editor; adding the grid and the EQ block to this
    // layout moves them to the page, so they go when the page is deleted.
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    // This stretch and its twin after the grid share the spare height, which centres the rows and
    // keeps the EQ block at the bottom.
    column->addStretch(1);
    column->addLayout(grid);
    column->addStretch(1);
    column->addWidget(eqBlock);
    return page;
}

int DspPresetEditor::addSpeakerPresetRow(const Tebik::TIAddr &channel, QGridLayout *grid, int row)
{
    // Presets of other types have neither the speaker preset button nor the delete button, so
    // mSpeakerPresetButtons has no entry for their channels.
    if (mPreset->configTypeId() != 4001)
        return row;
    auto *box = new QHBoxLayout;
    auto *presetButton = new QPushButton(this);
    presetButton->setObjectName(QStringLiteral("speakerPresetButton"));
    presetButton->setProperty("ziz4_style", QStringLiteral("text"));
    auto *deleteButton = new QPushButton(channelPageIcon(QStringLiteral("circle-remove")), QString(), this);
    deleteButton->setObjectName(QStringLiteral("deleteChannelButton"));
    box->addWidget(presetButton);
    box->addStretch();
    box->addWidget(deleteButton);
    mSpeakerPresetButtons.insert(channel, presetButton);
    // The address is captured by value, as the parameter is a reference that need not last until
    // the click.
    connect(presetButton, &QPushButton::clicked, this, [this, channel]() { openSpeakerPresetWizard(channel); });
    connect(deleteButton, &QPushButton::clicked, this, [this, channel]() { deleteChannel(channel); });
    grid->addWidget(new QLabel(tr("Speaker Preset"), this), row, 0);
    grid->addLayout(box, row, 1);
    return row + 1;
}

int DspPresetEditor::addNameRow(const Tebik::TIAddr &channel, QGridLayout *grid, int row)
{
    const Tebik::TIAddr name = channel.child(QStringLiteral("name"));
    const Tebik::TIAddr colour = channel.child(QStringLiteral("colour"));
    // Name and colour share one row, so a preset lacking either gets neither editor.
    if (!mPreset->contains(name) || !mPreset->contains(colour))
        return row;
    auto *box = new QHBoxLayout;
    box->setSpacing(0);
    auto *edit = new Tebik::LineEdit(this);
    edit->setObjectName(QStringLiteral("channelNameEdit"));
    edit->setProperty("blockPos", QStringLiteral("left"));
    auto *validator = new Tebil::DeviceStringValidator(this);
    // The device type is read once, while the page is built. With no device a substitute type is
    // passed, so the field still gets a validator.
    validator->setupForDevice(mDevice ? mDevice->typeId() : Tebik::DeviceSpecMini{255, Tebik::DeviceTypeId(0), {}},
                              1);
    edit->setValidator(validator);
    // The validator restricts what can be typed, while this check gives the text's refusal as a
    // channel name for the restyling.
    Tebik::repolishOnValidation(
        edit, [](const QString &text) { return Tebil::deviceNameRefusal(text, Tebil::DeviceNameKind::Channel); });
    auto *colourButton = new Tebik::ColourButton(this);
    colourButton->setProperty("blockPos", QStringLiteral("right"));
    colourButton->setTitle(tr("Pick Channel Colour..."));
    box->addWidget(edit);
    box->addWidget(colourButton);
    mConnector->connectEditor(edit, name);
    mConnector->connectEditor(colourButton, colour);
    grid->addWidget(new QLabel(tr("Name/Colour"), this), row, 0);
    grid->addLayout(box, row, 1);
    return row + 1;
}

int DspPresetEditor::addGainRow(const Tebik::TIAddr &channel, QGridLayout *grid, int row)
{
    const Tebik::TIAddr gain = channel.child(QStringLiteral("gain"));
    if (!mPreset->contains(gain))
        return row;
    auto *box = new Tebik::CautiousDoubleSpinBox(this);
    box->setObjectName(QStringLiteral("channelGainBox"));
    box->setSuffix(QStringLiteral(" dB"));
    box->setDecimals(1);
    // Typing -12.5 reports the finished number and not -1 and -12 on the way, so the half-typed
    // gains do not go out as values.
    box->setKeyboardTracking(false);
    mConnector->connectEditor(box, gain);
    mConnector->addRangeWidget(box);
    grid->addWidget(new QLabel(tr("Gain"), this), row, 0);
    grid->addWidget(box, row, 1);
    return row + 1;
}

int DspPresetEditor::addDelayRow(const Tebik::TIAddr &channel, QGridLayout *grid, int row)
{
    const Tebik::TIAddr delay = channel.child(QStringLiteral("delay"));
    if (!mPreset->contains(delay))
        return row;
    auto *editor = new Tebik::DelayEditor(this);
    editor->configureSubEditors(true, false, false, true);
    editor->setReducedDecimals(true);
    editor->setReadOnly(false);
    // Kept in a list so that the editor can reach the delay fields of its channel pages later.
    mDelayEditors << editor;
    mConnector->connectEditor(editor, delay);
    mConnector->addRangeWidget(editor);
    grid->addWidget(new QLabel(tr("Delay"), this), row, 0);
    grid->addWidget(editor, row, 1);
    return row + 1;
}

// Works on its own item, delay192, so it is independent of the row for the plain delay. When the
// preset also has a bypass-delay flag, a check box takes the place of the label and switches the
// delay on and off.
int DspPresetEditor::addDelay192Row(const Tebik::TIAddr &channel, QGridLayout *grid, int row)
{
    const Tebik::TIAddr delay = channel.child(QStringLiteral("delay192"));
    if (!mPreset->contains(delay))
        return row;
    auto *editor = new Tebik::Delay192Editor(this);
    mDelay192Editors << editor;
    mConnector->connectEditor(editor, delay);
    mConnector->addRangeWidget(editor);
    const Tebik::TIAddr bypass = channel.child(QStringLiteral("bypass-delay"));
    if (mPreset->contains(bypass)) {
        auto *enabled = new QCheckBox(tr("Delay"), this);
        enabled->setObjectName(QStringLiteral("delayEnabledBox"));
        // Checked means the delay works: the stored flag is its negation.
        const auto invert = [](const QVariant &value) { return QVariant(!value.toBool()); };
        // Negation undoes itself, so one function serves both directions: a stored false shows as
        // checked, and unchecking stores true. The converters are set before the box is connected,
        // so that no value passes unconverted.
        mConnector->setValueConverters(enabled, invert, invert);
        mConnector->connectEditor(enabled, bypass);
        grid->addWidget(enabled, row, 0);
        // Brings the box up to date with the preset first, because dimWhile() reads its checked
        // state for the starting look.
        mConnector->refreshAll();
        dimWhile(editor, enabled, false, mDisabledOpacity);
    } else {
        grid->addWidget(new QLabel(tr("Delay"), this), row, 0);
    }
    grid->addWidget(editor, row, 1);
    return row + 1;
}

int DspPresetEditor::addFirRow(const Tebik::TIAddr &channel, QGridLayout *grid, int row)
{
    const Tebik::TIAddr fir = channel.child(QStringLiteral("fir"));
    // Output channels get no FIR row, even when the preset holds such an item for them.
    if (channel.last().tag != QLatin1String("input") || !mPreset->contains(fir))
        return row;
    auto *label = new QLabel(tr("FIR (set via <a href=\"#\">Auto EQ</a>)"), this);
    label->setTextFormat(Qt::RichText);
    // The link's target is a mere placeholder: QLabel opens no links itself by default, so the
    // click arrives here and becomes a request for the dialog.
    connect(label, &QLabel::linkActivated, this, &DeviceEditorPane::autoEqDialogRequested);
    // The plain impulse the FIR goes back to, apart from the reset of all DSP parameters.
    static const QIcon resetIcon = channelPageIcon(QStringLiteral("fir-reset"));
    auto *reset = new QPushButton(resetIcon, tr("Reset FIR"), this);
    reset->setObjectName(QStringLiteral("resetFirButton"));
    // The preset is looked up at the time of the click and may be gone by then; the address is the
    // one captured for this channel.
    connect(reset, &QPushButton::clicked, this, [this, fir]() {
        if (mPreset)
            Tebil::writeFirToPreset(mPreset, fir);
    });
    grid->addWidget(label, row, 0);
    grid->addWidget(reset, row, 1);
    return row + 1;
}

// Shared by the channel's own mute and those of its outputs. The caller still has to name the
// button and connect it to an address.
QToolButton *DspPresetEditor::makeMuteButton()
{
    auto *button = new QToolButton(this);
    if (Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance())
        button->setIcon(style->muteIcon());
    button->setToolTip(tr("Mute"));
    button->setProperty("ziz4_style", QStringLiteral("mute"));
    button->setProperty("style", QStringLiteral("mute"));
    button->setCheckable(true);
    return button;
}

// Asks the preset's description whether such addresses can exist, not the preset whether it holds
// values for them. Both the input reference and the component channel must be valid; a preset
// without a description counts as having no routing.
bool DspPresetEditor::hasOutputRouting() const
{
    const Tebik::PresetDescription *description = mPreset->description();
    const Tebik::TIAddr inputRef{QStringLiteral("device"), QStringLiteral("output"), QStringLiteral("input-ref")};
    const Tebik::TIAddr componentChannel{QStringLiteral("device"), QStringLiteral("output"),
                                         QStringLiteral("speaker-component-channel-id")};
    return description && description->isValidAddress(inputRef) && description->isValidAddress(componentChannel);
}

int DspPresetEditor::addMuteRow(const Tebik::TIAddr &channel, QGridLayout *grid, int row)
{
    const Tebik::TIAddr mute = channel.child(QStringLiteral("mute"));
    if (!mPreset->contains(mute))
        return row;
    auto *box = new QHBoxLayout;
    QToolButton *muteButton = makeMuteButton();
    muteButton->setObjectName(QStringLiteral("channelMuteButton"));
    mConnector->connectEditor(muteButton, mute);
    box->addWidget(muteButton);
    // The label follows the buttons in the row: "Mute" alone, or "Mute/Polarity" when the preset
    // can invert the phase.
    QString text = tr("Mute");
    const Tebik::TIAddr polarity = channel.child(QStringLiteral("phase-inversion"));
    if (mPreset->contains(polarity)) {
        auto *polarityButton = new QToolButton(this);
        polarityButton->setObjectName(QStringLiteral("polarityButton"));
        polarityButton->setIcon(channelPageIcon(QStringLiteral("phase-invert")));
        polarityButton->setToolTip(tr("Invert Polarity"));
        polarityButton->setProperty("ziz4_style", QStringLiteral("action"));
        polarityButton->setCheckable(true);
        mConnector->connectEditor(polarityButton, polarity);
        box->addWidget(polarityButton);
        text += QStringLiteral("/") + tr("Polarity");
    }
    box->addStretch();
    // The same condition as in addOutputMuteRows(), so the channel's own button and those of its
    // outputs are gathered in one entry of mMuteButtons.
    if (channel.last().tag == QLatin1String("input") && hasOutputRouting())
        mMuteButtons[channel].own = muteButton;
    grid->addWidget(new QLabel(text, this), row, 0);
    grid->addLayout(box, row, 1);
    return row + 1;
}

// Adds one row for each output the channel feeds, so unlike the other helpers it can move the row
// number on by more than one.
int DspPresetEditor::addOutputMuteRows(const Tebik::TIAddr &channel, QGridLayout *grid, int row)
{
    if (channel.last().tag != QLatin1String("input") || !hasOutputRouting())
        return row;
    const QMultiMap<int, Tebik::TIAddr> outputs = Tebil::Amp2::channelOutputMap(*mPreset, channel);
    for (auto it = outputs.cbegin(); it != outputs.cend(); ++it) {
        const Tebik::TIAddr mute = it.value().child(QStringLiteral("mute"));
        // An output without a mute item takes up no row, because the counter moves on only after a
        // button was placed.
        if (!mPreset->contains(mute))
            continue;
        QToolButton *button = makeMuteButton();
        button->setObjectName(QStringLiteral("outputMuteButton"));
        mConnector->connectEditor(button, mute);
        mMuteButtons[channel].outputs << button;
        auto *box = new QHBoxLayout;
        box->addWidget(button);
        box->addStretch();
        // Indices count from 0 and the label from 1, so index 0 reads "OUT 1".
        grid->addWidget(new QLabel(tr("OUT %1").arg(it.value().last().index + 1), this), row, 0);
        grid->addLayout(box, row, 1);
        ++row;
    }
    return row;
}

// Expects the table made by createEqBlock(), which stays usable while dimmed: the effect changes
// its look and does not disable it.
int DspPresetEditor::addBypassEqRow(const Tebik::TIAddr &channel, QGridLayout *grid, int row, QWidget *eqView)
{
    const Tebik::TIAddr bypass = channel.child(QStringLiteral("bypass-eq"));
    if (!mPreset->contains(bypass))
        return row;
    auto *button = new QPushButton(tr("Bypass EQ"), this);
    button->setObjectName(QStringLiteral("bypassEqButton"));
    button->setCheckable(true);
    mConnector->connectEditor(button, bypass);
    // As with the delay switch, the stored value has to be in the button before dimWhile() reads
    // it.
    mConnector->refreshAll();
    dimWhile(eqView, button, true, mDisabledOpacity);
    grid->addWidget(new QLabel(tr("Bypass EQ"), this), row, 0);
    grid->addWidget(button, row, 1);
    return row + 1;
}

// Returns the whole block for the layout and hands the table alone back through viewOut, which
// must not be null. Dimming the table leaves the add button below it at full strength.
QWidget *DspPresetEditor::createEqBlock(const Tebik::TIAddr &channel, QWidget **viewOut)
{
    auto *block = new QWidget(this);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *view = new Tebik::FixedRelativeColumnSizeTableView(this);
    view->setObjectName(QStringLiteral("eqTable"));
    setupCompactTableView(view);
    showEveryRow(view);
    view->setProperty("hasHeader", true);
    // The editor column is narrow: the channel's EQ table fits it by its columns' needs.
    view->setShrinksToNeeds(true);
    // This flag decides the model, the add button, the column widths and the copy and paste setup
    // together, so they have to agree for a given preset type.
    const bool dynamic = mPreset->configTypeId() == 4001 || mPreset->configTypeId() == 6502;
    Tebik::EqTableModel *model = dynamic ? new Tebik::DynamicEqTableModel(view) : new Tebik::EqTableModel(view);
    model->setPreset(mPreset, channel);
    view->setModel(model);
    auto *delegate = new Zuv::Sui::StyledEqTableDelegate(view);
    view->setItemDelegate(delegate);
    connect(delegate, &Zuv::Sui::StyledEqTableDelegate::elementHovered, this, &DeviceEditorPane::eqElementHovered);
    column->addWidget(view);
    if (dynamic) {
        view->setProperty("joinWithBelow", true);
        auto *add = new QPushButton(channelPageIcon(QStringLiteral("circle-add")), tr("Add EQ"), block);
        add->setObjectName(QStringLiteral("addEqButton"));
        add->setProperty("joinWithAbove", true);
        connect(add, &QPushButton::clicked, model, [model]() { model->appendItem(); });
        // Evaluated once now and again after rows come, go or the model is reset, so the button is
        // off while the model takes no further band.
        const auto updateAdd = [add, model]() { add->setEnabled(model->canAppendItem()); };
        updateAdd();
        connect(model, &QAbstractItemModel::rowsInserted, add, updateAdd);
        connect(model, &QAbstractItemModel::rowsRemoved, add, updateAdd);
        connect(model, &QAbstractItemModel::modelReset, add, updateAdd);
        column->addWidget(add);
        view->setRelativeColumnWidths(mDynamicEqWidths);
    } else {
        view->setRelativeColumnWidths(mFixedEqWidths);
    }
    auto *copyPaste = new Zuv::Sui::EqCopyPasteManager(dynamic ? 0 : 1, mRepository, model, 1, block);
    copyPaste->installOn(view);
    // Listed for the editor's use but owned by the view, so an entry is valid no longer than its
    // page.
    mEqModels << model;
    *viewOut = view;
    return block;
}

} // namespace Zuv::Dad
