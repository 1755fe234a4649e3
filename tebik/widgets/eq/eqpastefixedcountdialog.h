#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QDialog>

#include <memory>

namespace Tebik {
class DPreset;
class EqSelectionTableModel;
} // namespace Tebik

namespace Zuv {
namespace Sui {

namespace Ui {
class EqPasteFixedCountDialog;
}

/*!
 * Pastes EQ bands into a channel with a fixed band count: each selected
 * source band overwrites one selected target band, in row order; the
 * target's other bands can be switched off.
 */
class EqPasteFixedCountDialog : public QDialog
{
    Q_OBJECT

public:
    EqPasteFixedCountDialog(const Tebik::DPreset &source, Tebik::TIAddr sourceAddr, Tebik::DPreset *target,
                            Tebik::TIAddr targetAddr, QWidget *parent = nullptr);
    ~EqPasteFixedCountDialog() override;

private:
    void onSourceSelectionChanged();
    void onTargetSelectionChanged();
    void updateButtons();
    void replace();

    std::unique_ptr<Ui::EqPasteFixedCountDialog> ui;
    std::unique_ptr<Tebik::DPreset> mSourcePreset;
    Tebik::DPreset *mTarget;
    Tebik::TIAddr mSourceAddr;
    Tebik::TIAddr mTargetAddr;
    Tebik::EqSelectionTableModel *mSourceModel;
    Tebik::EqSelectionTableModel *mTargetModel;
};

} // namespace Sui
} // namespace Zuv
