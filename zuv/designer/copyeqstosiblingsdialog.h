#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QListView;
class SiblingListModel;

namespace Tebik {
class DPreset;
} // namespace Tebik

/*!
 * Lets the user pick the other channels of the kind of a source channel and
 * overwrites their EQs (all, special or regular ones by the mode) with the
 * source channel's on OK. Channels without room for the EQs cannot be picked.
 */
class CopyEqsToSiblingsDialog : public QDialog
{
    Q_OBJECT

public:
    CopyEqsToSiblingsDialog(Tebik::DPreset *preset, const Tebik::TIAddr &source, int mode, const QString &itemName,
                            QWidget *parent = nullptr);

    void accept() override;

    QListView *listView() const { return mListView; }
    QLabel *warningText() const { return mWarningText; }
    SiblingListModel *siblingModel() const { return mModel; }

private:
    QListView *mListView;
    QLabel *mWarningText;
    QDialogButtonBox *mButtonBox;
    Tebik::DPreset *mPreset;
    Tebik::TIAddr mSource;
    int mMode;
    SiblingListModel *mModel;
};
