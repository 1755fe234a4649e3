#pragma once
// Developer presets from the real description repository and the embedded
// default presets, shared by the curve calculation tests.

#include "tebil/curves/curvecalculator.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace CurveTest {

Tebik::TIAddr addr(const char *text);

//! A calculator holding a given result, standing in for the curves a calculator reads.
class FixedCurve : public Tebil::CurveCalculatorBase
{
public:
    FixedCurve(const Tebil::FullCurveId &id, Tebil::CurveData data = {}, Tebik::ComplexCurve curve = {})
        : CurveCalculatorBase(id, nullptr), data(std::move(data)), curve(std::move(curve))
    {
    }
    QList<int> resultTypes() const override { return {CurveDataResult, ComplexCurveResult}; }
    Tebil::CurveData result() const override { return data; }
    Tebik::ComplexCurve complexCurve() const override { return curve; }
    using CurveCalculatorBase::invalidate;

    Tebil::CurveData data;
    Tebik::ComplexCurve curve;

protected:
    void compute() override { notifyCompleted(); }
};

//! A project file with the project's tables, holding flat SPK measurements.
class ProjectFile
{
public:
    ProjectFile();
    ~ProjectFile();
    ProjectFile(const ProjectFile &) = delete;
    ProjectFile &operator=(const ProjectFile &) = delete;
    //! A row of 1025 bins of the value, with offset and (when valid) microphone distance.
    void insert(const char *table, int id, float value, double offsetMs, const QVariant &distance = QVariant());
    QSqlDatabase db;

private:
    QTemporaryDir mDir;
    QString mConnection;
};

//! Requests the curve and waits until it is complete.
void computeNow(Tebil::CurveCalculator &c);

class CurvePresets : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    //! One of the embedded default developer presets, e.g. "default-hmx-2way.xml".
    static std::unique_ptr<Tebik::DPreset> load(const char *file);
    static void set(Tebik::DPreset &preset, const char *address, const QVariant &value);
    static Tebil::DCRUniversal *sRepo;
};

} // namespace CurveTest
