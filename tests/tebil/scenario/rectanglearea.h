#pragma once
// A rectangular audience area added to a listener objects model with its
// placement and dimensions written through the object.

#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"

#include <gtest/gtest.h>

#include <utility>

namespace ScenarioDbTest {

/*!
 * The front edge centred on (x, y) at height z, depth metres along phi
 * degrees, width metres across, rising by rise metres to the back edge.
 */
inline Tebil::ListenerAreaObject *addRectangle(Tebil::ListenerObjectsModel *model, double x, double y, double z,
                                               double depth, double width, double phi = 0.0, double rise = 0.0)
{
    const int id = model->createObject(Tebil::ListenerObject::RectangleArea);
    EXPECT_GT(id, 0);
    auto *area = qobject_cast<Tebil::ListenerAreaObject *>(model->listenerObjectAt(model->rowOfId(id)));
    const std::pair<const char *, double> values[] = {{"pos_x", x},          {"pos_y", y},         {"pos_z", z},
                                                      {"dir_phi", phi},      {"rect.pos_x", depth}, {"rect.pos_y", width},
                                                      {"rect.pos_z", rise}};
    for (const auto &[key, value] : values)
        area->setValue(QString::fromLatin1(key), value);
    return area;
}

} // namespace ScenarioDbTest
