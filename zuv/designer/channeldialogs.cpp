/*
 * Builds two modal dialogs that ask where a channel is to be added and which one is to be removed.
 * Each constructor lays out radio buttons in a button group whose ids carry the answer, so the
 * accessors merely read the checked id back and no selection is stored separately. Both end with
 * the same accept and Cancel row, which closes the dialog through accept() or reject(). The
 * dialogs change no channel themselves; the caller acts on the result.
 */
#include "zuv/designer/channeldialogs.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace Zuv {

namespace {

//! The accepting button with its own text, and Cancel.
QDialogButtonBox *acceptCancelButtons(QDialog *dialog, const QString &acceptText)
{
    // The dialog is the parent and so owns the box. The accepting text arrives already translated,
    // because this free function has no tr() context of its own.
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *accept = buttons->addButton(acceptText, QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    // Where the style gives Cancel its picture, the accepting button shows the one of its role beside it, as a
    // standard OK would: one bare button beside a pictured one reads as forgotten.
    QStyle *style = buttons->style();
    if (style->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons, nullptr, buttons))
        accept->setIcon(style->standardIcon(QStyle::SP_DialogOkButton, nullptr, buttons));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

AddChannelDialog::AddChannelDialog(const QStringList &physicalOutputNames, int preselected, QWidget *parent)
    : QDialog(parent)
    , mGroup(new QButtonGroup(this))
{
    setWindowTitle(tr("Add Channel"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Select where to insert the new channel:"), this));

    // An empty list has no first name to read, so the "Before" choice exists only when there is at
    // least one output.
    if (!physicalOutputNames.isEmpty()) {
        auto *before = new QRadioButton(tr("Before %1").arg(physicalOutputNames.first()), this);
        // The group gives it an id of its own, always negative.
        mGroup->addButton(before);
        // Here -1 asks for "Before", yet the button's own id is a different negative number, as
        // QButtonGroup keeps -1 for "no id".
        before->setChecked(preselected == -1);
        layout->addWidget(before);
    }
    for (int i = 0; i < physicalOutputNames.size(); ++i) {
        auto *after = new QRadioButton(tr("After %1").arg(physicalOutputNames.at(i)), this);
        // The id is the list index. With outputs A and B and preselected 0, "After A" starts
        // checked and checkedPosition() gives 0; "After B" would give 1.
        mGroup->addButton(after, i);
        after->setChecked(i == preselected);
        layout->addWidget(after);
    }
    layout->addStretch();
    layout->addWidget(acceptCancelButtons(this, tr("Add")));
}

// Zero or more means after that output. "Before" gives a negative id below -1, while -1 itself
// means nothing is checked, as with an empty list.
int AddChannelDialog::checkedPosition() const
{
    return mGroup->checkedId();
}

RemoveChannelDialog::RemoveChannelDialog(const QStringList &outputNames, int preselected, bool showFirChoice,
                                         QWidget *parent)
    : QDialog(parent)
    , mGroup(new QButtonGroup(this))
{
    setWindowTitle(tr("Remove Channel"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Select the channel to remove:"), this));
    for (int i = 0; i < outputNames.size(); ++i) {
        auto *button = new QRadioButton(outputNames.at(i), this);
        mGroup->addButton(button, i);
        button->setChecked(i == preselected);
        layout->addWidget(button);
    }
    layout->addStretch();

    if (showFirChoice) {
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        layout->addWidget(line);

        auto *box = new QGroupBox(tr("FIR Processing"), this);
        auto *boxLayout = new QVBoxLayout(box);
        auto *explanation = new QLabel(
            tr("Removing a channel will recompute all FIR filters due to phase-matching between channels. To avoid "
               "this, you can disable the Auto-LCPM-algorithm to freeze the current coefficients and treat them as "
               "\"imported\"."),
            box);
        // Without wrapping, the long explanation would stretch the dialog to the width of a single
        // line.
        explanation->setWordWrap(true);
        boxLayout->addWidget(explanation);
        // A second group keeps this choice exclusive on its own, so picking a FIR option leaves
        // the channel selection alone.
        mFirGroup = new QButtonGroup(this);
        auto *freeze = new QRadioButton(tr("Freeze FIRs"), box);
        auto *recompute = new QRadioButton(tr("Recompute FIRs"), box);
        mFirGroup->addButton(freeze, 0);
        mFirGroup->addButton(recompute, 1);
        // Recomputing is the default, so freezing takes a deliberate click.
        recompute->setChecked(true);
        boxLayout->addWidget(freeze);
        boxLayout->addWidget(recompute);
        layout->addWidget(box);
    }
    layout->addWidget(acceptCancelButtons(this, tr("Remove")));
}

// The index into outputNames, or -1 when nothing is checked, for instance when preselected matched
// no row.
int RemoveChannelDialog::checkedOutput() const
{
    return mGroup->checkedId();
}

bool RemoveChannelDialog::shouldFreeze() const
{
    // The constructor creates the group only when the FIR choice is shown; the null test makes the
    // answer false otherwise. Id 0 is "Freeze FIRs", so the ids given there must stay in step with
    // this test.
    return mFirGroup && mFirGroup->checkedId() == 0;
}

} // namespace Zuv
