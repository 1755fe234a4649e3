// A DAT directivity file. The first four bytes stand for the measurement
// description (symmetry, V step, H step, band count); the rest is the file.
// A file that loads must have held both blocks, and every query on it must
// stay inside the data.

#include "fuzzsupport.h"

#include "tebik/dsp/audiosystem/excitationspectrum.h"
#include "tebik/dsp/radiators/measurementinconsistency.h"
#include "tebik/dsp/radiators/radiatormeasurementdat.h"

#include <sstream>

using namespace Tebik;

namespace {

template<int A, int B>
void load(const std::string &file, int vStep, int hStep, int bands)
{
    std::unique_ptr<RadiatorMeasurementDat<A, B>> m;
    try {
        m = std::make_unique<RadiatorMeasurementDat<A, B>>(std::make_unique<std::istringstream>(file), vStep, hStep,
                                                           1.0f, OctaveBandSet(bands, -20, 3), 0.001f);
    } catch (const MeasurementInconsistency &) {
        return;
    }
    std::size_t stored = m->slices();
    for (std::size_t s = 0; s < m->slices(); ++s)
        stored -= static_cast<long>(s) * vStep == 360 ? 1 : 0;
    ZuvFuzz::check(file.size() >= 8 * stored * m->columns() * m->rows(), "a loaded file holds both blocks");
    for (double theta : {-1.0, 0.0, 1.3, 3.2, 1e9}) {
        for (double phi : {-3.2, -1.0, 0.0, 2.0, 3.2}) {
            m->value(2000.0, theta, phi);
            m->value(-5.0, theta, phi);
            m->values(m->bands(), theta, phi);
            m->values(standardBandSet, theta, phi);
        }
    }
    m->powers(m->bands());
    m->power(0.0);
    m->power(1e12);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::init();
    if (size < 4)
        return 0;
    const int vStep = static_cast<int8_t>(data[1]);
    const int hStep = static_cast<int8_t>(data[2]);
    const int bands = data[3] % 32;
    const std::string file(reinterpret_cast<const char *>(data) + 4, size - 4);
    switch (data[0] % 3) {
    case 0:
        load<-90, 90>(file, vStep, hStep, bands);
        break;
    case 1:
        load<0, 360>(file, vStep, hStep, bands);
        break;
    default:
        load<0, 90>(file, vStep, hStep, bands);
        break;
    }
    return 0;
}
