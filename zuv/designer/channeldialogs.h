#pragma once

#include <QDialog>
#include <QStringList>

class QButtonGroup;

namespace Zuv {

/*!
 * Asks where a new output goes. After acceptance checkedPosition() is the
 * physical output after which it is inserted, a negative value for in front
 * of the first physical output, -1 when the preset has no physical output
 * (the output is then appended).
 */
class AddChannelDialog : public QDialog
{
    Q_OBJECT

public:
    AddChannelDialog(const QStringList &physicalOutputNames, int preselected, QWidget *parent = nullptr);

    int checkedPosition() const;
    QButtonGroup *buttonGroup() const { return mGroup; }

private:
    QButtonGroup *mGroup;
};

/*!
 * Asks which output to remove and, for Auto-LCPM crossovers, whether the
 * current FIR coefficients are frozen first.
 */
class RemoveChannelDialog : public QDialog
{
    Q_OBJECT

public:
    RemoveChannelDialog(const QStringList &outputNames, int preselected, bool showFirChoice, QWidget *parent = nullptr);

    //! The output to remove.
    int checkedOutput() const;
    //! The FIR choice is shown and "Freeze FIRs" is checked.
    bool shouldFreeze() const;
    QButtonGroup *buttonGroup() const { return mGroup; }
    //! Null without FIR choice.
    QButtonGroup *firGroup() const { return mFirGroup; }

private:
    QButtonGroup *mGroup;
    QButtonGroup *mFirGroup = nullptr;
};

} // namespace Zuv
