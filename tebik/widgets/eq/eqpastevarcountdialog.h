#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QDialog>

#include <memory>

namespace Tebik {
class DPreset;
class EqSelectionTableModel;
class TreeItem;
} // namespace Tebik

namespace Zuv {
namespace Sui {

namespace Ui {
class EqPasteVarCountDialog;
}

/*!
 * Pastes EQ bands into a channel whose band count may change: the selected
 * bands are appended, or replace the bands of the copy filter's class
 * (copyFilter 0 all, 1 the special bands, any other the others).
 */
class EqPasteVarCountDialog : public QDialog
{
    Q_OBJECT

public:
    EqPasteVarCountDialog(const Tebik::DPreset &source, Tebik::TIAddr sourceAddr, Tebik::DPreset *target,
                          Tebik::TIAddr targetAddr, int copyFilter, QWidget *parent = nullptr);
    ~EqPasteVarCountDialog() override;

private:
    void onSourceSelectionChanged();
    //! Whether a replace takes away the band.
    bool isReplaced(const Tebik::TreeItem *band) const;
    int targetCount() const;
    int keptCount() const;
    void appendBand(const Tebik::TreeItem *source);
    void appendSelected();
    void append();
    void replace();

    std::unique_ptr<Ui::EqPasteVarCountDialog> ui;
    std::unique_ptr<Tebik::DPreset> mSourcePreset;
    Tebik::DPreset *mTarget;
    Tebik::TIAddr mSourceAddr;
    Tebik::TIAddr mTargetAddr;
    int mCopyFilter;
    int mMinCount = 0;
    int mMaxCount = 0;
    Tebik::EqSelectionTableModel *mSourceModel;
};

} // namespace Sui
} // namespace Zuv
