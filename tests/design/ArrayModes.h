// The natural frequencies of a simulated array's shorted lines loaded at
// their open ends, no ports: the modes its resonators' tuning and
// couplings alone set. Written from the lines' and the loading's own
// equations, apart from the simulation's solvers.
#pragma once

#include <Eigen/Dense>
#include <cmath>
#include <vector>

#include "Constants.h"
#include "Response.h"

// The loading at the open ends at f (MHz), siemens: omega times the tips'
// capacitance matrix (EndCap on the diagonal, TipCoupling beside it), where
// a capacitor stands behind its path (TLineArray::CapacitorPath) its
// C_n = EndCap - TipOwn replaced by the branch's omega (C^-1 - omega^2 L)^-1
// over the capacitors, C = C_n / (1 + omega0^2 L C_n) each.
inline Eigen::MatrixXd OpenEndLoading(const TLineArray& array, double f)
{
    const int n = array.Lines();
    const double omega = 2 * static_cast<double>(Pi) * f * 1e6;
    const double omega0 = 2 * static_cast<double>(Pi) * array.CentreFreq * 1e6;
    Eigen::MatrixXd load(n, n);
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k)
            load(j, k) = omega * (j == k ? array.EndCap[j] : array.TipCoupling.empty() ? 0 : array.TipCoupling[j * n + k]);
    if (array.CapacitorPath.empty())
        return load;
    std::vector<int> fitted;
    std::vector<double> cap;
    for (int k = 0; k < n; ++k) {
        const double presented = array.EndCap[k] - array.TipOwn[k];
        const double path = array.CapacitorPath[k * n + k];
        if (presented > 0 && path > 0) {
            fitted.push_back(k);
            cap.push_back(presented / (1 + omega0 * omega0 * path * presented));
            load(k, k) -= omega * presented;
        }
    }
    const int m = static_cast<int>(fitted.size());
    Eigen::MatrixXd branch(m, m);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
            branch(i, j) = (i == j ? 1 / cap[i] : 0.0) - omega * omega * array.CapacitorPath[fitted[i] * n + fitted[j]];
    const Eigen::MatrixXd susceptance = omega * branch.inverse();
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j) load(fitted[i], fitted[j]) += susceptance(i, j);
    return load;
}

// The modes, MHz ascending: where the loading less Y cot(theta f / f0) is
// singular. As f rises below the lines' quarter wave and the capacitors'
// series resonance with their paths, the matrix rises (every term's
// derivative is positive definite), so it has as many negative eigenvalues
// as there are modes above f; each mode by bisection on that count.
inline std::vector<double> ModesOf(const TLineArray& array)
{
    const int n = array.Lines();
    const double quarterWave = array.CentreFreq * (static_cast<double>(Pi) / 2) / array.LineLength;
    const Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>> y(
        array.Admittance.data(), n, n);
    auto modesAbove = [&](double f) {
        const double cot = 1 / std::tan(array.LineLength * f / array.CentreFreq);
        const Eigen::MatrixXd m = OpenEndLoading(array, f) - y * cot;
        const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(m, Eigen::EigenvaluesOnly);
        return static_cast<int>((solver.eigenvalues().array() < 0).count());
    };
    std::vector<double> modes;
    for (int k = 0; k < n; ++k) {
        double lo = 0, hi = quarterWave;
        for (int i = 0; i < 200; ++i) {
            const double f = (lo + hi) / 2;
            (modesAbove(f) > n - 1 - k ? lo : hi) = f;
        }
        modes.push_back(lo);
    }
    return modes;
}
