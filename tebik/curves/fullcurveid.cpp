#include "tebik/curves/fullcurveid.h"

namespace Tebil {

namespace {

QString kindText(int kind)
{
    switch (kind) {
    case FullCurveId::Measurement: return QStringLiteral("Measurement");
    case FullCurveId::PreFir: return QStringLiteral("PreFir");
    case FullCurveId::Iir: return QStringLiteral("Iir");
    case FullCurveId::Fir: return QStringLiteral("Fir");
    case FullCurveId::Net: return QStringLiteral("Net");
    case FullCurveId::NetFilter: return QStringLiteral("NetFilter");
    case FullCurveId::NetFilterPlusAmp: return QStringLiteral("NetFilterPlusAmp");
    case FullCurveId::Sum: return QStringLiteral("Sum");
    case FullCurveId::Target: return QStringLiteral("Target");
    default: return QString::number(kind);
    }
}

QString sideText(int side)
{
    switch (side) {
    case FullCurveId::Input: return QStringLiteral("Input");
    case FullCurveId::Output: return QStringLiteral("Output");
    default: return QString::number(side);
    }
}

} // namespace

QString FullCurveId::toString() const
{
    return QStringLiteral("FullCurveId(%1, %2, %3)").arg(kindText(kind), sideText(side)).arg(index);
}

bool FullCurveId::isTotal() const
{
    return kind == Net || kind == Sum;
}

bool FullCurveId::isTransferFunction() const
{
    switch (kind) {
    case Iir:
    case Fir:
    case NetFilter:
    case NetFilterPlusAmp:
    case MasterEq:
    case RoomEq: return true;
    default: return false;
    }
}

QString curveDisplayName(const FullCurveId &id)
{
    switch (id.kind) {
    case FullCurveId::Measurement: return QStringLiteral("Measurement");
    case FullCurveId::Iir: return QStringLiteral("IIR + Ch. EQ");
    case FullCurveId::Fir: return QStringLiteral("FIR + Pre-Delay");
    case FullCurveId::Net: return QStringLiteral("Total");
    case FullCurveId::NetFilter: return QStringLiteral("Total Filter");
    case FullCurveId::NetFilterPlusAmp: return QStringLiteral("Total Filter + Amp");
    case FullCurveId::Sum: return QStringLiteral("Total (w/o EQ)");
    case FullCurveId::MasterEq: return QStringLiteral("Master EQ");
    case FullCurveId::RoomEq: return QStringLiteral("Room EQ");
    case FullCurveId::Target: return QStringLiteral("Target");
    default: return QString();
    }
}

QString curveFileKey(const FullCurveId &id)
{
    QString base;
    switch (id.kind) {
    case FullCurveId::Iir:
        base = id.side == FullCurveId::Input ? QStringLiteral("master_eq") : QStringLiteral("iir_pre_fir_eq");
        break;
    case FullCurveId::Fir: base = QStringLiteral("fir"); break;
    case FullCurveId::Net: base = QStringLiteral("total"); break;
    case FullCurveId::NetFilter: base = QStringLiteral("total_filter"); break;
    case FullCurveId::NetFilterPlusAmp: base = QStringLiteral("total_filter+amp"); break;
    case FullCurveId::Sum: base = QStringLiteral("total_without_master_eq"); break;
    default: return QString();
    }
    return base + (id.side == FullCurveId::Input ? QStringLiteral("_by_input") : QStringLiteral("_by_output"));
}

} // namespace Tebil
