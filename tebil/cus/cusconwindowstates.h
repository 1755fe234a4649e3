#pragma once

#include "tebil/cus/cusenums.h"

#include <QString>

#include <optional>

namespace Tebil {
namespace Cus {

class AbstractCusCon;
class DeviceSyncer;

//! What the sync-state lamp of a controller window shows.
struct SyncLedLook
{
    enum class Kind {
        Unchanged, //!< leave the lamp as it is
        Solid,     //!< one colour
        Pulse,     //!< fading between OutOfSync and InSync
        Split,     //!< colour on the left, OutOfSync on the right
    };
    enum class Colour { MeterBackground, InSync, Syncing, OutOfSync };

    Kind kind = Kind::Unchanged;
    //! The solid colour, or the left part of a split lamp.
    Colour colour = Colour::MeterBackground;
    QString toolTip;
};

/*!
 * The lamp for the controller's definition and value states; a null
 * controller (gone) gives "No Connection". The tool tips are not translated.
 */
SyncLedLook syncLedLook(const AbstractCusCon *cusCon);
SyncLedLook syncLedLook(DefinitionState definitionState, ValueState valueState);

/*!
 * What the glass overlay over a controller's controls changes; a member
 * without a value stays as it is. Only an out-of-sync or conflicting
 * controller raises the overlay and only a synchronised one lowers it.
 */
struct SyncOverlayChange
{
    std::optional<bool> active;
    std::optional<QString> message;
    std::optional<bool> buttonVisible;
    std::optional<bool> buttonEnabled;
    std::optional<QString> buttonText;
};

SyncOverlayChange syncOverlayChange(DefinitionState definitionState, ValueState valueState,
                                    SyncLossReason lossReason);

/*!
 * The rich text of the detailed status of an installed controller: the
 * state headline, then its devices online and offline (or, when the
 * definition is inconsistent, all devices with the repair advice) and the
 * number of involved devices not identified yet. Device identities are
 * escaped, never read as markup.
 */
QString detailedStatusText(const DeviceSyncer &syncer);

} // namespace Cus
} // namespace Tebil
