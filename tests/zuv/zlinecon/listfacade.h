#pragma once
// A crossover preset source over a plain crossover preset list model, for the
// finders and the add-channel wizard, without speaker library.

#include "tebil/devpresets/lists/xoverpresetlistmodel.h"
#include "tebil/speakerdefs/libraries/dsddddfacade.h"

class ListFacade : public Tebil::DsdDddFacade
{
public:
    explicit ListFacade(int kind = BuiltInLib)
        : mKind(kind)
    {
    }
    quint8 vendorId() const override { return 4; }
    int sourceKind() const override { return mKind; }
    QString name() const override { return QStringLiteral("Listed"); }
    Tebil::XoverPresetListModel *presetListModel() const override { return &mModel; }
    Tebil::SpeakerLibrary *speakerLibrary() const override { return nullptr; }

private:
    int mKind;
    mutable Tebil::XoverPresetListModel mModel;
};
