#pragma once

// How the custom-control types travel through cereal archives: the value JSON
// of stored custom controls and the custom-controller files. Pulls in cereal,
// so only the sources that write or read those archives include it.
//
// Readers meet text from project files and user files: every member is looked
// up by name and type-checked by the archive (failures throw exceptions
// derived from std::exception), and band lists are read element by element.

#include "tebik/binpreset/cuscon/cusconeqvalue.h"
#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/preset/signal/biquadparamcereal.h"
#include "tebik/preset/util/classversions.h"

#include <cereal/cereal.hpp>
#include <cereal/types/utility.hpp>

#include <cstdint>
#include <memory>

CEREAL_CLASS_VERSION(Tebik::CusConDefinition, Tebik::cusConDefinitionClassVersion)

namespace Tebik {

template <class Archive>
void serialize(Archive &archive, CusConGainValue &value, const std::uint32_t /*version*/)
{
    archive(cereal::make_nvp("isMute", value.isMute), cereal::make_nvp("gain", value.gain));
}

namespace CusConCereal {

//! The band list of an EQ value as one array node.
struct BandList
{
    CusConEqValue::Bands &bands;
};

template <class Archive>
void save(Archive &archive, const BandList &list)
{
    archive(cereal::make_size_tag(static_cast<cereal::size_type>(list.bands.size())));
    for (const EqBand &band : list.bands)
        archive(band);
}

//! Takes the elements one by one, so nothing is allocated ahead of what the input holds.
template <class Archive>
void load(Archive &archive, BandList &list)
{
    cereal::size_type count = 0;
    archive(cereal::make_size_tag(count));
    for (cereal::size_type i = 0; i < count; ++i) {
        EqBand band;
        archive(band);
        list.bands.push_back(band);
    }
}

} // namespace CusConCereal

//! Whether the bands are set, then the bands only when they are.
template <class Archive>
void save(Archive &archive, const CusConEqValue &value, const std::uint32_t /*version*/)
{
    const bool isSet = !value.isNull();
    archive(isSet);
    if (isSet) {
        CusConCereal::BandList list{*value.bands()};
        archive(list);
    }
}

template <class Archive>
void load(Archive &archive, CusConEqValue &value, const std::uint32_t /*version*/)
{
    bool isSet = false;
    archive(isSet);
    if (!isSet) {
        value = CusConEqValue();
        return;
    }
    auto bands = std::make_shared<CusConEqValue::Bands>();
    CusConCereal::BandList list{*bands};
    archive(list);
    value = CusConEqValue(std::move(bands));
}

} // namespace Tebik
