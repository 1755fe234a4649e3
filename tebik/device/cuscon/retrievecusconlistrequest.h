#pragma once

#include "tebik/device/requests/devicerequest.h"

#include <QByteArray>

#include <vector>

namespace Tebik {

/*!
 * Reads the list of custom control panels a device carries, once per
 * component: per answer the 64-byte list entries (list record and display
 * name, see CusConDefinition).
 */
class RetrieveCusconListRequest : public DeviceRequest
{
    Q_OBJECT

public:
    explicit RetrieveCusconListRequest(Device *device);
    ~RetrieveCusconListRequest() override;

    //! One list of entries per answer, in answer order.
    const std::vector<std::vector<QByteArray>> &lists() const { return mLists; }
    int answerCount() const { return mAnswerCount; }
    /*!
     * Whether every answer lists the same records as the first, position by
     * position; the display names in bytes 32-63 are not compared.
     */
    bool isConsistent() const;

    QList<DeviceCommand> createCommands(const AbstractDeviceCommandFactory *factory) override;
    void handleResponse(Tebik::AbstractHeaderPtr header, QByteArray blockData) override;

private:
    std::vector<std::vector<QByteArray>> mLists;
    int mAnswerCount = 0;
};

} // namespace Tebik
