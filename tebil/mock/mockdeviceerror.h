#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <exception>

namespace Tebik {

/*!
 * Thrown by a simulated device's message handler to answer with a device
 * status instead of a reply: the communicator turns it into an error reply
 * carrying the code.
 */
class MockDeviceError : public std::exception
{
public:
    //! A status code of the device protocol (1 BAD_REQUEST, 2 UNKNOWN_RESOURCE, ...).
    explicit MockDeviceError(quint16 code);
    //! The status code with detail flags (bit n of \a details is detail n), as a device that
    //! refuses a pulse while another control unit holds it answers.
    MockDeviceError(quint16 code, quint8 details);

    quint32 code() const { return mCode; }
    //! The status name in Latin-1, as what() hands it out.
    QByteArray text() const { return mText; }
    const char *what() const noexcept override;

private:
    quint32 mCode;
    QByteArray mText;
};

} // namespace Tebik
