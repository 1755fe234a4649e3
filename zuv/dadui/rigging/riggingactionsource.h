#pragma once

class QAction;
class QObject;

namespace Zuv {
namespace Dad {

//! Where the rigging editors find a device's splay actions; the device-action manager answers.
class RiggingActionSource
{
public:
    virtual ~RiggingActionSource() = default;
    //! Null for a device without one.
    virtual QAction *autoSplayAction(QObject *device) const = 0;
    virtual QAction *resetSplayAction(QObject *device) const = 0;
};

} // namespace Dad
} // namespace Zuv
