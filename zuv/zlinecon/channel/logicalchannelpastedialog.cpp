/*
 * Builds a form of check boxes and ties them, in one table, to a key in the user settings and to
 * the item tags a paste carries over. The constructor lays the form out, restores the stored ticks
 * and then lets the speaker state overrule its own box. Toggling a box re-evaluates the Apply
 * button; accepting stores the ticks and closes the dialog. The getters read the boxes directly,
 * so the dialog must still exist when the caller asks.
 */
#include "zuv/zlinecon/channel/logicalchannelpastedialog.h"

#include "tebik/widgets/style/uiscale.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>

namespace ZlineCon {

namespace {
// restoreChoices() and accept() must open the same group; under another name the stored choices
// would not be found again.
const char *const pasteDialogSettingsGroup = "LogicalChannelPasteDialog";
}

LogicalChannelPasteDialog::LogicalChannelPasteDialog(const QString &title, int speakerPresetState,
                                                     QWidget *parent)
    : QDialog(parent)
{
    using Tebik::UiScale;
    auto box = [this](const QString &text) { return new QCheckBox(text, this); };
    mEq = box(tr("EQ"));
    QCheckBox *gain = box(tr("Gain"));
    QCheckBox *delay = box(tr("Delay"));
    QCheckBox *nameColour = box(tr("Name and colour"));
    QCheckBox *polarity = box(tr("Polarity"));
    mSpeaker = box(tr("Speaker Preset"));
    QCheckBox *input = box(tr("Input"));
    mMute = box(tr("Mute after pasting"));
    // The order here is the order pasteTags() returns, not the order of the grid. Speaker and mute
    // carry no tags because they have getters of their own. With gain and delay ticked the tags
    // are "gain", "delay192", "bypass-delay".
    mChoices = {
        {mEq, "eq", {QStringLiteral("bypass-eq")}},
        {gain, "gain", {QStringLiteral("gain")}},
        {delay, "delay", {QStringLiteral("delay192"), QStringLiteral("bypass-delay")}},
        {nameColour, "nameColour", {QStringLiteral("name"), QStringLiteral("colour")}},
        {polarity, "polarity", {QStringLiteral("phase-inversion")}},
        {mSpeaker, "speaker", {}},
        {input, "input", {QStringLiteral("inputtype")}},
        {mMute, "muteOn", {}},
    };

    mApply = new QPushButton(tr("Apply"), this);
    auto *question = new QLabel(tr("Which settings do you want to apply?"), this);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    mWarning = new QLabel(this);
    mWarning->setWordWrap(true);
    mWarning->setProperty("isWarning", true);
    setWindowTitle(title);

    auto *grid = new QGridLayout(this);
    const int margin = UiScale::px(10);
    grid->setContentsMargins(margin, margin, margin, margin);
    grid->setSpacing(UiScale::px(5));
    // The dialog keeps to its layout's size hint, so the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setColumnStretch(1, 1);
    grid->addWidget(question, 0, 0, 1, 2);
    grid->addItem(new QSpacerItem(0, UiScale::px(10)), 1, 0, 1, 2);
    grid->addWidget(nameColour, 2, 0);
    grid->addWidget(input, 2, 1);
    grid->addWidget(gain, 3, 0);
    grid->addWidget(delay, 3, 1);
    grid->addWidget(mEq, 4, 0);
    grid->addWidget(polarity, 4, 1);
    grid->addWidget(mSpeaker, 5, 0);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    grid->addWidget(line, 6, 0, 1, 2);
    grid->addWidget(mMute, 7, 0);
    grid->addItem(new QSpacerItem(0, UiScale::px(5)), 8, 0, 1, 2);
    grid->addWidget(mWarning, 9, 0, 1, 2);
    grid->addItem(new QSpacerItem(0, UiScale::px(5)), 10, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel->setMinimumWidth(UiScale::px(80));
    buttons->addWidget(cancel);
    mApply->setMinimumWidth(UiScale::px(95));
    mApply->setDefault(true);
    mApply->setProperty("ziz4_style", QStringLiteral("accent"));
    buttons->addWidget(mApply);
    grid->addLayout(buttons, 11, 0, 1, 2);

    // Has to run before the speaker state is looked at: a stored tick restored afterwards would
    // check the disabled box again.
    restoreChoices();

    if (speakerPresetState == SpeakerPresetNotAvailable || speakerPresetState == SpeakerPresetOutputsUnavailable) {
        mSpeaker->setChecked(false);
        mSpeaker->setEnabled(false);
        mWarning->setText(speakerPresetState == SpeakerPresetNotAvailable
                              ? tr("Speaker preset is not available on the target device or in local library")
                              : tr("Speaker preset cannot be applied due to the unavailable outputs"));
    }

    // The mute box is left out because it does not count towards enabling Apply.
    for (const Choice &choice : qAsConst(mChoices)) {
        if (choice.box != mMute)
            connect(choice.box, &QCheckBox::toggled, this, &LogicalChannelPasteDialog::updateApplyButton);
    }
    connect(mApply, &QPushButton::clicked, this, &LogicalChannelPasteDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &LogicalChannelPasteDialog::reject);
}

LogicalChannelPasteDialog::~LogicalChannelPasteDialog() = default;

QStringList LogicalChannelPasteDialog::pasteTags() const
{
    QStringList tags;
    for (const Choice &choice : mChoices) {
        if (choice.box->isChecked())
            tags += choice.tags;
    }
    return tags;
}

// The tags cover no more than "bypass-eq"; whether the EQ group was chosen at all is asked here.
bool LogicalChannelPasteDialog::isEqChecked() const
{
    return mEq->isChecked();
}

bool LogicalChannelPasteDialog::isSpeakerPresetChecked() const
{
    return mSpeaker->isChecked();
}

bool LogicalChannelPasteDialog::isMuteAfterPastingChecked() const
{
    return mMute->isChecked();
}

// Stores the ticks before the base class closes the dialog and emits accepted(), so they are
// written by the time the caller continues.
void LogicalChannelPasteDialog::accept()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(pasteDialogSettingsGroup));
    for (const Choice &choice : qAsConst(mChoices))
        settings.setValue(QLatin1String(choice.key), choice.box->isChecked());
    settings.endGroup();
    QDialog::accept();
}

// A key never stored reads as true, so on first use the boxes start ticked, mute included.
void LogicalChannelPasteDialog::restoreChoices()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(pasteDialogSettingsGroup));
    for (const Choice &choice : qAsConst(mChoices))
        choice.box->setChecked(settings.value(QLatin1String(choice.key), true).toBool());
    settings.endGroup();
}

// With mute as the sole tick, any stays false and Apply is disabled.
void LogicalChannelPasteDialog::updateApplyButton()
{
    bool any = false;
    for (const Choice &choice : qAsConst(mChoices))
        any = any || (choice.box != mMute && choice.box->isChecked());
    mApply->setEnabled(any);
}

} // namespace ZlineCon
