#pragma once
// The creator's models over a real device manager (its exchanger bound to
// 127.0.5.1, never polling) to which simulated second-generation amplifiers
// are handed directly, and the custom-control manager over it.

#include "localampfixture.h"

#include "tebil/cus/connectionmodel.h"
#include "tebil/cus/definitionmodel.h"

#include <QAbstractItemModelTester>

namespace CreatorTest {

using Tebik::CusConCtlType;
using Tebil::Cus::DefinitionModel;

constexpr quint32 AmpA = 0x5EED5A01u;
constexpr quint32 AmpB = 0x5EED5A02u;
//! A unique id no device has.
constexpr quint32 Unknown = 0x5EED5AFFu;

class CreatorFixture : public LocalAmps::LocalAmpFixture
{
protected:
    CreatorFixture()
        : LocalAmpFixture("127.0.5.1")
    {
    }

    ManagerTest::Amp2 &addAmp(quint32 id) { return add(LocalAmps::makeAmp2(id)); }

    //! A control with one connection per (device, input) pair.
    static Tebik::CusConCtlDefinition control(const char *name, CusConCtlType type,
                                              const QList<std::pair<quint32, int>> &inputs = {}, int eqBands = 0)
    {
        QList<std::pair<quint32, Tebik::TIAddr>> connections;
        for (const auto &input : inputs)
            connections.append({input.first, LocalAmps::inputAddr(input.second)});
        return ManagerTest::control(name, type, connections, eqBands);
    }

    QString name(int row) const { return model.index(row, 0).data().toString(); }

    DefinitionModel model{&deviceManager, &cus};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

} // namespace CreatorTest
