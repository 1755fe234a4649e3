// A listener position added to the demo hall while the plan view simulates
// shows its levels on the "Audience" tab as soon as the simulation has
// computed them, without being moved first.
#include "demohallwindow.h"

#include "zuv/dadui/audience/listenerobjecteditor.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class DadNewPosition : public AppTest::DemoHallWindow
{
};

TEST_F(DadNewPosition, ShowsItsTotalAAndCLevelsWithoutAMove)
{
    // Added from the "Audience" tab, which then shows the new position.
    Zuv::Dad::ListenerObjectEditor *editor = dad->listenerObjectEditor();
    dad->editorTabs()->setCurrentWidget(editor);
    addListenerPosition();
    if (HasFatalFailure())
        return;
    auto *position = qobject_cast<Tebil::ListenerPosition *>(editor->currentObject());
    ASSERT_TRUE(position);
    const QList<QDoubleSpinBox *> boxes = editor->levelBoxes();
    const QList<QLabel *> labels = editor->levelLabels();
    ASSERT_EQ(boxes.size(), 3);
    const auto shown = [&boxes] {
        return std::all_of(boxes.cbegin(), boxes.cend(),
                           [](const QDoubleSpinBox *box) { return box->text() != QLatin1String("-"); });
    };
    ASSERT_TRUE(ZuvTest::waitUntil(shown, 30000))
        << "still " << boxes.at(0)->text().toStdString() << " / " << boxes.at(1)->text().toStdString() << " / "
        << boxes.at(2)->text().toStdString();
    const char *const keys[] = {"calc.spl_total", "calc.spl_aweighted", "calc.spl_cweighted"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(labels.at(i)->text().toStdString());
        EXPECT_TRUE(boxes.at(i)->isVisibleTo(editor));
        EXPECT_NEAR(boxes.at(i)->value(), position->value(QString::fromLatin1(keys[i])).toDouble(), 0.05);
    }
    EXPECT_TRUE(position->hasValidLevels());
}

} // namespace
