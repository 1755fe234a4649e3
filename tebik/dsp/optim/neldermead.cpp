#include "tebik/dsp/optim/neldermead.h"

#include "tebik/dsp/optim/optimcommon_p.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>

namespace Tebik {

namespace {

struct Simplex
{
    std::vector<std::vector<double>> vertices;
    std::vector<double> values;

    // Best first; equal values keep their order.
    void sort()
    {
        std::vector<std::size_t> order(values.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) { return values[a] < values[b]; });
        std::vector<std::vector<double>> v;
        std::vector<double> f;
        v.reserve(order.size());
        f.reserve(order.size());
        for (const std::size_t i : order) {
            v.push_back(std::move(vertices[i]));
            f.push_back(values[i]);
        }
        vertices = std::move(v);
        values = std::move(f);
    }

    double extent() const
    {
        double e = 0.0;
        for (std::size_t i = 1; i < vertices.size(); ++i) {
            for (std::size_t j = 0; j < vertices[i].size(); ++j)
                e = std::max(e, std::abs(vertices[i][j] - vertices[0][j]));
        }
        return e;
    }

    double valueSpread() const
    {
        double s = 0.0;
        for (std::size_t i = 1; i < values.size(); ++i) {
            const double d = values[i] - values[0];
            // Infinite values are as far from converged as can be.
            s = std::max(s, std::isnan(d) ? std::numeric_limits<double>::infinity() : std::abs(d));
        }
        return s;
    }
};

std::vector<double> combine(const std::vector<double> &c, const std::vector<double> &p, double t)
{
    // c + t * (p - c)
    std::vector<double> out(c.size());
    for (std::size_t j = 0; j < c.size(); ++j)
        out[j] = c[j] + t * (p[j] - c[j]);
    return out;
}

} // namespace

NelderMeadResult nelderMead(const OptimObjective &objective, std::vector<double> &x,
                            const NelderMeadSettings &settings)
{
    const std::size_t n = x.size();
    if (n == 0)
        throw std::invalid_argument("nelderMead: empty start vector");
    const long long maxIterations = static_cast<long long>(settings.iterationsPerParameter) * static_cast<long long>(n);
    const long long maxEvaluations = static_cast<long long>(settings.evaluationsPerParameter) * static_cast<long long>(n);

    NelderMeadResult result;
    const auto rate = [&](const std::vector<double> &v) {
        ++result.evaluations;
        return OptimDetail::rankValue(objective(v));
    };

    Simplex s;
    s.vertices.push_back(x);
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<double> v = x;
        if (settings.relativeInitialSimplex)
            v[i] = v[i] == 0.0 ? settings.zeroStep : v[i] * (1.0 + settings.relativeStep);
        else
            v[i] += settings.relativeStep;
        s.vertices.push_back(std::move(v));
    }
    for (const auto &v : s.vertices)
        s.values.push_back(rate(v));
    s.sort();

    const int interval = std::max(1, settings.progressInterval);
    for (;;) {
        const double extent = s.extent();
        const double spread = s.valueSpread();
        if (extent <= settings.xTolerance && spread <= settings.valueTolerance) {
            result.converged = true;
            break;
        }
        if (result.iterations >= maxIterations || result.evaluations >= maxEvaluations)
            break;
        ++result.iterations;
        if (settings.progress && result.iterations % interval == 0)
            settings.progress(result.iterations, spread, extent);

        // Centroid of every vertex but the worst.
        std::vector<double> c(n, 0.0);
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j)
                c[j] += s.vertices[i][j];
        }
        for (double &v : c)
            v /= static_cast<double>(n);
        const std::vector<double> &worst = s.vertices[n];
        const double fBest = s.values[0];
        const double fSecondWorst = s.values[n - 1];
        const double fWorst = s.values[n];

        std::vector<double> xr = combine(c, worst, -settings.reflection);
        const double fr = rate(xr);
        bool shrink = false;
        if (fr < fBest) {
            std::vector<double> xe = combine(c, xr, settings.expansion);
            const double fe = rate(xe);
            if (fe < fr) {
                s.vertices[n] = std::move(xe);
                s.values[n] = fe;
            } else {
                s.vertices[n] = std::move(xr);
                s.values[n] = fr;
            }
        } else if (fr < fSecondWorst) {
            s.vertices[n] = std::move(xr);
            s.values[n] = fr;
        } else if (fr < fWorst) {
            std::vector<double> xc = combine(c, xr, settings.outsideContraction);
            const double fc = rate(xc);
            if (fc <= fr) {
                s.vertices[n] = std::move(xc);
                s.values[n] = fc;
            } else {
                shrink = true;
            }
        } else {
            std::vector<double> xc = combine(c, worst, settings.insideContraction);
            const double fc = rate(xc);
            if (fc < fWorst) {
                s.vertices[n] = std::move(xc);
                s.values[n] = fc;
            } else {
                shrink = true;
            }
        }
        if (shrink) {
            for (std::size_t i = 1; i <= n; ++i) {
                s.vertices[i] = combine(s.vertices[0], s.vertices[i], settings.shrink);
                s.values[i] = rate(s.vertices[i]);
            }
        }
        s.sort();
    }
    x = s.vertices[0];
    result.bestValue = s.values[0];
    return result;
}

} // namespace Tebik
