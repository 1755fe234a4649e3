#pragma once

#include "tebil/db/abstractpresetdb.h"

namespace Tebil {

class DemoDeviceSingletonTable;
class ProjectSettings;

//! A preset database with the settings and demo device of a developer project.
class AbstractDddPresetDb : public AbstractPresetDb
{
public:
    virtual DemoDeviceSingletonTable *demoDevices() const = 0;
    virtual ProjectSettings *projectSettings() const = 0;
};

} // namespace Tebil
