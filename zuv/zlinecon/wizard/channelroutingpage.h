#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QWizardPage>

#include <functional>

namespace Tebik {
class DPreset;
}

namespace Tebil {
class XoverPresetListModel;
}

namespace ZlineCon {

/*!
 * The add-channel wizard's second page as the wizard uses it: it places the
 * new channel's outputs and input mix in the working preset and, when the
 * wizard finishes, writes them and tells the channel's final address.
 */
class ChannelRoutingPage : public QWizardPage
{
    Q_OBJECT

public:
    using QWizardPage::QWizardPage;

    //! Writes the page's settings into the working preset; the channel's address after reordering.
    virtual Tebik::TIAddr acceptChannel() = 0;
    //! Why the wizard cannot finish on this page yet, in a sentence; empty once it can.
    virtual QString incompleteReason() const = 0;

Q_SIGNALS:
    //! The user wants to pick another speaker preset.
    void presetChangeRequested();
};

/*!
 * Makes the routing page over the working preset, the channel, the crossover
 * preset list, the default-name flag and the network-input flag. The library
 * that holds the page registers it, so that the wizard needs no link to it.
 */
using RoutingPageFactory = std::function<ChannelRoutingPage *(Tebik::DPreset *work, const Tebik::TIAddr &channel,
                                                              Tebil::XoverPresetListModel *model, bool setDefaults,
                                                              bool networkInputs)>;

void setRoutingPageFactory(RoutingPageFactory factory);
const RoutingPageFactory &routingPageFactory();

} // namespace ZlineCon
