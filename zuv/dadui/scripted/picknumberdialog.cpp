/*
 * Applies the result whose index is in the spin box to the stored scenario and shows the scores
 * that come back. setResults() has to come first: until then the list is empty, the Apply button
 * is disabled and the spin box is pinned to 0. Applying fills the score boxes and reports a
 * failure in a prompt.
 */
#include "zuv/dadui/scripted/picknumberdialog.h"

#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/prompt.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace Zuv::Dad {

PickNumberDialog::PickNumberDialog(const ScriptedResultScenario &scenario, QWidget *parent)
    : QDialog(parent)
    , mScenario(scenario)
{
    setObjectName(QStringLiteral("Zuv__Dad__PickNumberDialog"));
    setWindowTitle(tr("Apply Scripted DAD Result"));
    resize(257, 176);

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    // Holds the dialog at the layout's size hint, so the size set above does not last and the user
    // cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    mLabel = new QLabel(tr("WARNING: This dialog is a hack with no proper error handling, made purely for internal "
                           "use. Try something funny and it will crash or worse."),
                        this);
    mLabel->setObjectName(QStringLiteral("label"));
    mLabel->setWordWrap(true);
    grid->addWidget(mLabel, 0, 0, 1, 2);

    mSpinBox = new QSpinBox(this);
    mSpinBox->setObjectName(QStringLiteral("spinBox"));
    mSpinBox->setKeyboardTracking(false);
    mSpinBox->setRange(0, 0);
    grid->addWidget(mSpinBox, 1, 0);
    mApplyButton = new QPushButton(tr("Apply"), this);
    mApplyButton->setObjectName(QStringLiteral("applyButton"));
    // Push buttons in a dialog are auto-default, and Enter in the spin box could then apply a
    // result.
    mApplyButton->setAutoDefault(false);
    // Without results there is no index to apply.
    mApplyButton->setEnabled(false);
    grid->addWidget(mApplyButton, 1, 1);

    mScoreGeomBox = makeScoreBox("scoreGeomBox", QStringLiteral("GB "));
    mScoreTotalBox = makeScoreBox("scoreTotalBox", QStringLiteral("T "));
    mScoreDiffBox = makeScoreBox("scoreDiffBox", QStringLiteral("D "));
    mScoreLoudBox = makeScoreBox("scoreLoudBox", QStringLiteral("L "));
    grid->addWidget(mScoreGeomBox, 2, 0);
    grid->addWidget(mScoreTotalBox, 2, 1);
    grid->addWidget(mScoreDiffBox, 3, 0);
    grid->addWidget(mScoreLoudBox, 3, 1);

    mButtonBox = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, this);
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(mButtonBox, 4, 0, 1, 2);
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Close has the reject role, so the dialog ends through this connection.
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(mApplyButton, &QPushButton::clicked, this, &PickNumberDialog::applyResult);
}

QDoubleSpinBox *PickNumberDialog::makeScoreBox(const char *name, const QString &prefix)
{
    auto *box = new QDoubleSpinBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The range has to precede setValue(), which would otherwise clamp -1 to the default minimum
    // of 0. At the minimum the box shows "-" without its prefix, so -1 stands for no score; values
    // above 999.99 show as 999.99.
    box->setRange(-1.0, 999.99);
    box->setDecimals(2);
    box->setSpecialValueText(QStringLiteral("-"));
    box->setPrefix(prefix);
    box->setValue(-1.0);
    return box;
}

void PickNumberDialog::setResults(const QList<Tebik::JsonObjectJP> &results)
{
    mResults = results;
    // Three results allow the indices 0 to 2, and lowering the maximum pulls a larger value down
    // with it. For an empty list the size minus one is -1, hence the qMax.
    mSpinBox->setMaximum(qMax(0, results.size() - 1));
    mApplyButton->setEnabled(!results.isEmpty());
}

void PickNumberDialog::applyResult()
{
    const int index = mSpinBox->value();
    // The slot is public and can run without the button; with an empty list the spin box still
    // holds 0, which is no valid index.
    if (index < 0 || index >= mResults.size())
        return;
    const ScriptedResultOutcome outcome = applyScriptedDadResult(mScenario, mResults.at(index));
    // Scores and success are checked separately, so scores that come with a failed result are
    // shown before the prompt. Without scores the boxes keep their earlier values.
    if (outcome.hasScores) {
        const ScriptedResultScores &scores = outcome.scores;
        mScoreGeomBox->setValue(scores.geomBest);
        mScoreTotalBox->setValue(scores.total);
        mScoreDiffBox->setValue(scores.diff);
        mScoreLoudBox->setValue(scores.loud);
        Tebik::setStyleFlag(mScoreDiffBox, "isAlert", scores.diffAlert());
        Tebik::setStyleFlag(mScoreLoudBox, "isAlert", scores.loudAlert());
        Tebik::setStyleFlag(mScoreGeomBox, "isAlert", scores.geomAlert());
    }
    if (!outcome.applied())
        Tebik::Prompt::instance().critical(this, outcome.errorTitle, outcome.errorText);
}

} // namespace Zuv::Dad
