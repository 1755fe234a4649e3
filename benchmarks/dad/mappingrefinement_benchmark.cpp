// One full coarse-to-fine refinement of a sound-pressure map over a 500 x 500
// grid covering an annular sector, as the plan view's audience items run it:
// grid, per-level masks, a constant-time level function (the free-field level
// of one source) mapped on the global thread pool, and the merges. The second
// case leaves the computation out, so the share of grid, masks and merges
// shows.

#include "zuv/dad/mappinggrid.h"
#include "zuv/dad/mappinglattice.h"

#include <benchmark/benchmark.h>

#include <QPainterPath>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace {

//! A ring sector of 10 to 30 m, opening 100 degrees, flattened as the areas flatten their arcs.
QPolygonF annularSector()
{
    const QRectF outer(-30, -30, 60, 60);
    const QRectF inner(-10, -10, 20, 20);
    QPainterPath path;
    path.arcMoveTo(inner, -50);
    path.arcTo(outer, -50, 0);
    path.arcTo(outer, -50, 100);
    path.arcTo(inner, 50, 0);
    path.arcTo(inner, 50, -100);
    path.closeSubpath();
    return path.toFillPolygon();
}

struct RefinementCounts
{
    int gridPoints = 0;
    int sentPoints = 0;
};

RefinementCounts refine(const QPolygonF &outline, bool compute)
{
    const QRectF rect = outline.boundingRect();
    const QSize size = Zuv::Dad::mappingGridSize(rect, 0.01);
    Zuv::Dad::MappingLattice lattice;
    lattice.setGrid(Zuv::Dad::mappingGrid(rect, size, [](const QPointF &) { return 1.2; }), size.width());
    // The free-field level of one source at the origin: a few operations per point, whatever the point.
    const std::function<double(const QVector3D &)> level = [](const QVector3D &p) {
        return 100.0 - 20.0 * std::log10(std::max(0.1f, p.length()));
    };
    RefinementCounts counts;
    counts.gridPoints = size.width() * size.height();
    QVector<double> matrix;
    for (int l = Zuv::Dad::mappingLevelCount(size.height(), size.width()) - 1; l >= 0; --l) {
        const QVector<QVector3D> points = lattice.pointsForLevel(l);
        const int columns = lattice.levelColumns(l);
        const QSizeF cell(rect.width() / columns, rect.height() / (points.size() / columns));
        QVector<QVector3D> sent;
        const QVector<bool> mask = Zuv::Dad::levelMask(points, cell, outline, sent);
        counts.sentPoints += sent.size();
        QVector<double> values;
        values.reserve(mask.size());
        if (compute) {
            QFuture<double> job = QtConcurrent::mapped(sent, level);
            job.waitForFinished();
            const QList<double> results = job.results();
            int next = 0;
            for (const bool m : mask)
                values.append(m ? results.at(next++) : 0.0);
        } else {
            values.fill(0.0, mask.size());
        }
        if (!lattice.mergeLevel(matrix, values, l))
            throw std::logic_error("a level did not fit its lattice");
    }
    return counts;
}

void run(benchmark::State &state, bool compute)
{
    const QPolygonF outline = annularSector();
    RefinementCounts counts;
    for (auto _ : state)
        counts = refine(outline, compute);
    state.counters["grid_points"] = counts.gridPoints;
    state.counters["sent_points"] = counts.sentPoints;
    // Never above 1: no point is computed twice.
    state.counters["sent_per_grid_point"] = double(counts.sentPoints) / counts.gridPoints;
}

void fullRefinementOnThePool(benchmark::State &state)
{
    run(state, true);
}

void gridMasksAndMerges(benchmark::State &state)
{
    run(state, false);
}

} // namespace

BENCHMARK(fullRefinementOnThePool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(gridMasksAndMerges)->Unit(benchmark::kMillisecond)->UseRealTime();
