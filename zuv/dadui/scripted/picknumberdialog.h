#pragma once

#include "zuv/dad/scripted/scripteddadresult.h"

#include <QDialog>
#include <QList>

class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace Zuv::Dad {

/*!
 * Applies one result of a scripted array optimisation, picked by its index,
 * to a scenario prepared with one loudspeaker system and one listener area.
 * The dialog stays open so that several results can be tried in turn.
 */
class PickNumberDialog : public QDialog
{
    Q_OBJECT

public:
    PickNumberDialog(const ScriptedResultScenario &scenario, QWidget *parent = nullptr);

    void setResults(const QList<Tebik::JsonObjectJP> &results);

    QSpinBox *spinBox() const { return mSpinBox; }
    QPushButton *applyButton() const { return mApplyButton; }
    QDoubleSpinBox *scoreGeomBox() const { return mScoreGeomBox; }
    QDoubleSpinBox *scoreTotalBox() const { return mScoreTotalBox; }
    QDoubleSpinBox *scoreDiffBox() const { return mScoreDiffBox; }
    QDoubleSpinBox *scoreLoudBox() const { return mScoreLoudBox; }

public Q_SLOTS:
    void applyResult();

private:
    QDoubleSpinBox *makeScoreBox(const char *name, const QString &prefix);

    ScriptedResultScenario mScenario;
    QList<Tebik::JsonObjectJP> mResults;
    QLabel *mLabel = nullptr;
    QSpinBox *mSpinBox = nullptr;
    QPushButton *mApplyButton = nullptr;
    QDoubleSpinBox *mScoreGeomBox = nullptr;
    QDoubleSpinBox *mScoreTotalBox = nullptr;
    QDoubleSpinBox *mScoreDiffBox = nullptr;
    QDoubleSpinBox *mScoreLoudBox = nullptr;
    QDialogButtonBox *mButtonBox = nullptr;
};

} // namespace Zuv::Dad
