#pragma once

#include "tebik/binpreset/genericbinaryfile.h"

namespace Tebik {

//! An image that fixes, by its type, the family's schemer and device block.
template <typename Schemer, typename DeviceBlock>
class ExtendedBinaryFile : public GenericBinaryFile
{
public:
    using SchemerType = Schemer;
    using DeviceBlockType = DeviceBlock;

    using GenericBinaryFile::GenericBinaryFile;

    DeviceBlock deviceBlock() { return header().template deviceBlock<DeviceBlock>(); }
};

} // namespace Tebik
