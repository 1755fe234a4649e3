#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QDialog>

#include <memory>

class QPushButton;

namespace Tebik {
class XoverPresetInfoProvider;
}
namespace Tebil {
class PresetProvider;
}

namespace ZlineCon {

class OutputConfigurationWidget;

/*!
 * "Output Settings": edits the output assignment of a working copy and, on
 * Save, writes it into the live preset in one step and pushes it. A change
 * of the live preset from elsewhere closes the dialog without writing.
 */
class OutputSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    //! Takes ownership of provider; channel may be empty (the whole device).
    OutputSettingsDialog(Tebil::PresetProvider *provider, const Tebik::XoverPresetInfoProvider &infos,
                         const Tebik::TIAddr &channel, QWidget *parent = nullptr);
    ~OutputSettingsDialog() override;

    /*!
     * Where the channel that channel named in the live preset when the
     * dialog opened went by the save; empty when it is gone or nothing was saved.
     */
    Tebik::TIAddr newChannelAddress(const Tebik::TIAddr &channel) const;

    OutputConfigurationWidget *configurationWidget() const { return mWidget; }

public Q_SLOTS:
    void accept() override;

private:
    std::unique_ptr<Tebil::PresetProvider> mProvider;
    OutputConfigurationWidget *mWidget;
    QPushButton *mSave;
    Tebik::TIAddr mChannel;
    //! The channel's address in the compacted working copy the model rows follow.
    Tebik::TIAddr mCompactedChannel;
    QList<int> mChannelOrder;
};

} // namespace ZlineCon
