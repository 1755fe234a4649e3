#include "tebik/preset/tree/skipxmlelement.h"

#include <QXmlStreamReader>

namespace Tebik {

void skipXmlElement(QXmlStreamReader &xml)
{
    if (!xml.isStartElement())
        return;
    int depth = 1;
    // atEnd() is also true once the reader has an error.
    while (depth > 0 && !xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement)
            ++depth;
        else if (token == QXmlStreamReader::EndElement)
            --depth;
    }
}

} // namespace Tebik
