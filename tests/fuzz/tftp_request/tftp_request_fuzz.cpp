// A datagram received on the TFTP server's port, as read into its buffer.

#include "fuzzsupport.h"

#include "tebik/protocol/tftp/tftpserver.h"

using namespace Tebik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::init();
    const QByteArray datagram = ZuvFuzz::bytes(data, qMin<size_t>(size, TftpServer::RequestBufferSize));
    const std::optional<TftpServer::ReadRequest> request = TftpServer::parseReadRequest(datagram);
    if (request) {
        ZuvFuzz::check(!request->fileName.contains(QChar(0)) && !request->mode.contains(QChar(0)),
                       "request texts end at their NUL");
        static_cast<void>(request->mode.toLower());
    }
    return 0;
}
