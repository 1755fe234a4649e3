#pragma once
// Small Custom optimiser settings for a short beam-steering run, set through
// the settings widgets as a user would.

#include "zuv/dadui/beamsteering/optimizersettingsgroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

namespace ZuvTest {

/*!
 * One beam of order 2 over three nodes from 100 Hz by the classic plan, with
 * coarse sampling and a small population: every edit selects Custom and
 * pushes the widgets' record, the angle spacing (no handler) first.
 */
inline void chooseQuickMomSettings(Zuv::Dad::OptimizerSettingsGroup *s, int generations = 4, int population = 10)
{
    s->sampleSpacingMRadBox->setValue(100.0);
    s->sampleSpacingBox->setValue(0.5);
    s->orderSpinBox->setValue(2);
    s->orderYBox->setValue(0);
    s->nBeamsSpinBox->setValue(1);
    s->relPhaseBox->setChecked(false);
    s->nFreqNodesSpinBox->setValue(3);
    s->notBelowFreqBox->setValue(100.0);
    s->useNMPostOptimBox->setChecked(false);
    s->masterplanBox->setCurrentIndex(0);
    s->goStrategyBox->setCurrentIndex(0);
    s->nGenBox->setValue(generations);
    s->populationBox->setValue(population);
}

} // namespace ZuvTest
