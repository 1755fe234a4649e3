#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QStringList>

#include <optional>

class QWidget;

namespace Tebik {
class DPreset;
class XoverPresetInfoProvider;
} // namespace Tebik

namespace ZlineCon {

/*!
 * The two dialogs the channel commands ask for that belong to the
 * controller window's own dialog set: which settings a paste applies, and
 * how a channel's outputs are arranged when its speaker preset finds no
 * free outputs by itself. The window installs the implementation over its
 * dialogs.
 */
class ChannelDialogs
{
public:
    //! What the paste dialog answers after acceptance.
    struct PasteChoices
    {
        bool eq = false;
        bool speakerPreset = false;
        bool muteAfterPasting = false;
        //! The item tags of the other chosen settings ("gain", "delay192", ...).
        QStringList tags;
    };

    virtual ~ChannelDialogs();

    /*!
     * The settings to paste; none when cancelled. speakerState 0 offers the
     * speaker preset, 1 and 2 keep it off (not available; not enough outputs).
     */
    virtual std::optional<PasteChoices> choosePasteSettings(const QString &title, int speakerState,
                                                            QWidget *parent) = 0;
    /*!
     * Lets the user arrange the outputs of work, titled "Please Arrange
     * Outputs..."; the channel's address afterwards, or an empty address
     * when cancelled.
     */
    virtual Tebik::TIAddr arrangeOutputs(Tebik::DPreset &work, const Tebik::XoverPresetInfoProvider &infos,
                                         const Tebik::TIAddr &channel, QWidget *parent) = 0;
};

} // namespace ZlineCon
