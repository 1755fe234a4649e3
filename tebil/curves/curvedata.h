#pragma once

#include <QList>
#include <complex>

namespace Tebil {

//! A calculator result: one complex value per frequency (Hz).
struct CurveData
{
    QList<std::complex<double>> values;
    QList<double> frequencies;
};

} // namespace Tebil
