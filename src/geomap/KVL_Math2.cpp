/*
 * Holds the numeric routines of the map calibration. TCurveFit keeps only running sums of powers
 * and products of x and y, filled by Add. The line fit, the parabola fit and the spread of
 * differences are computed from those sums alone, so the points are never stored.
 * SolveLeastSquares orthogonalises the system's columns by Jacobi rotations and solves through the
 * singular values. SphericalDistance gives great-circle distances by the haversine formula.
 */
#include "KVL_Math2.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "KVL_Error.h"

namespace velmora {

// The cubic and quartic sums and Σx²y feed the parabola's normal equations; the others serve the
// line fit and StdDevOfDifferences.
void TCurveFit::Add(double x, double y) {
    ++n_;
    sx_ += x;
    sy_ += y;
    sxx_ += x * x;
    syy_ += y * y;
    sxy_ += x * y;
    sxxy_ += x * x * y;
    sxxx_ += x * x * x;
    sxxxx_ += x * x * x * x;
}

namespace {

// Spread of y around its mean times n (n·Σy² − (Σy)²), never negative.
double Spread(int n, double s, double ss) {
    return std::max(0.0, n * ss - s * s);
}

}  // namespace

void TCurveFit::CalcLinFit(double& k, double& d, double& r2) const {
    if (n_ < 2) throw EKVLMath2Error("CalcLinFit: not enough data points");
    const double xSpread = Spread(n_, sx_, sxx_);
    const double ySpread = Spread(n_, sy_, syy_);
    const double cov = n_ * sxy_ - sx_ * sy_;
    // With all x equal no slope can be fitted; r² is 1 only when the y values are all equal too.
    if (xSpread == 0) {
        k = 0;
        d = sy_ / n_;
        r2 = ySpread == 0 ? 1 : 0;
        return;
    }
    // Example: (0,1), (1,3), (2,5) give n 3, Σx 3, Σx² 5, Σy 9, Σxy 13, Σy² 35, so xSpread 6, cov
    // 12, k 2, d 1 and r² = 144 / (6·24) = 1.
    k = cov / xSpread;
    d = (sy_ - k * sx_) / n_;
    r2 = ySpread == 0 ? 1 : cov * cov / (xSpread * ySpread);
}

void TCurveFit::CalcParabolFit(double& a0, double& a1, double& a2, double& r2) const {
    if (n_ < 3) throw EKVLMath2Error("CalcParabolFit: not enough data points");
    // Normal equations by Cramer's rule.
    const double m[3][3] = {{double(n_), sx_, sxx_}, {sx_, sxx_, sxxx_}, {sxx_, sxxx_, sxxxx_}};
    const double r[3] = {sy_, sxy_, sxxy_};
    auto det = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det(m);
    const double ySpread = Spread(n_, sy_, syy_);
    // Relative to the matrix's scale: points at fewer than three distinct x
    // leave it singular up to rounding.
    if (!(std::fabs(d) > 1e-12 * std::fabs(m[0][0] * m[1][1] * m[2][2]))) {
        a2 = 0;
        // The line's slope goes to a1 and its intercept to a0; n ≥ 3 here, so the call cannot
        // throw.
        CalcLinFit(a1, a0, r2);
        return;
    }
    double c[3];
    for (int col = 0; col < 3; ++col) {
        double t[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) t[i][j] = j == col ? r[i] : m[i][j];
        c[col] = det(t) / d;
    }
    a0 = c[0];
    a1 = c[1];
    a2 = c[2];
    if (ySpread == 0) {
        r2 = 1;
        return;
    }
    // Σy² minus the coefficients times the right-hand side is the residual sum of squares because
    // c solves the normal equations; ySpread / n is the total sum of squares about the mean.
    const double residual = syy_ - a0 * sy_ - a1 * sxy_ - a2 * sxxy_;
    r2 = 1 - std::max(0.0, residual) / (ySpread / n_);
}

double TCurveFit::StdDevOfDifferences() const {
    if (n_ < 2) return 0;
    // s is Σ(x−y) and ss is Σ(x−y)²; fabs absorbs rounding that leaves the variance slightly
    // negative. Example: pairs (3,1) and (5,2) differ by 2 and 3, so (13 − 25/2) / 1 = 0.5 and the
    // result is √0.5 ≈ 0.707.
    const double s = sx_ - sy_;
    const double ss = sxx_ - 2 * sxy_ + syy_;
    return std::sqrt(std::fabs(ss - s * s / n_) / (n_ - 1));
}

bool SolveLeastSquares(const std::vector<std::vector<double>>& rows, const std::vector<double>& rhs,
                       std::vector<double>& coefficients) {
    const size_t m = rows.size();
    if (m == 0 || rhs.size() != m) return false;
    const size_t n = rows[0].size();
    if (n == 0) return false;
    // Column-major working copy U = A; V starts as the identity. Rotations
    // make the columns of U orthogonal: U = A·V, the singular values are
    // their lengths.
    std::vector<std::vector<double>> u(n, std::vector<double>(m));
    for (size_t i = 0; i < m; ++i) {
        if (rows[i].size() != n || !std::isfinite(rhs[i])) return false;
        for (size_t j = 0; j < n; ++j) {
            if (!std::isfinite(rows[i][j])) return false;
            u[j][i] = rows[i][j];
        }
    }
    std::vector<std::vector<double>> v(n, std::vector<double>(n, 0.0));
    for (size_t j = 0; j < n; ++j) v[j][j] = 1;

    // Orthogonal up to the rounding of a dot product of m terms.
    const double tolerance = 4 * std::numeric_limits<double>::epsilon() * static_cast<double>(std::max<size_t>(m, 2));
    bool converged = false;
    for (int sweep = 0; sweep < 60 && !converged; ++sweep) {
        converged = true;
        for (size_t p = 0; p + 1 < n; ++p) {
            for (size_t q = p + 1; q < n; ++q) {
                double alpha = 0, beta = 0, gamma = 0;
                for (size_t i = 0; i < m; ++i) {
                    alpha += u[p][i] * u[p][i];
                    beta += u[q][i] * u[q][i];
                    gamma += u[p][i] * u[q][i];
                }
                // Column pairs already orthogonal within the tolerance are skipped. A sweep
                // without any rotation ends the loop, and 60 sweeps without such a sweep count as
                // failure.
                if (gamma == 0 || std::fabs(gamma) <= tolerance * std::sqrt(alpha * beta)) continue;
                converged = false;
                // zeta is cot 2θ of the rotation that zeroes gamma; t is the smaller root of t² +
                // 2ζt − 1 = 0, which keeps the angle at most 45°.
                const double zeta = (beta - alpha) / (2 * gamma);
                const double t = (zeta >= 0 ? 1.0 : -1.0) / (std::fabs(zeta) + std::sqrt(1 + zeta * zeta));
                const double c = 1 / std::sqrt(1 + t * t);
                const double s = c * t;
                for (size_t i = 0; i < m; ++i) {
                    const double up = u[p][i], uq = u[q][i];
                    u[p][i] = c * up - s * uq;
                    u[q][i] = s * up + c * uq;
                }
                // V takes the same rotation, so A·V = U holds after every step.
                for (size_t i = 0; i < n; ++i) {
                    const double vp = v[p][i], vq = v[q][i];
                    v[p][i] = c * vp - s * vq;
                    v[q][i] = s * vp + c * vq;
                }
            }
        }
    }
    if (!converged) return false;

    std::vector<double> sigma(n);
    double largest = 0;
    for (size_t j = 0; j < n; ++j) {
        double ss = 0;
        for (size_t i = 0; i < m; ++i) ss += u[j][i] * u[j][i];
        sigma[j] = std::sqrt(ss);
        largest = std::max(largest, sigma[j]);
    }
    std::vector<double> x(n, 0.0);
    for (size_t j = 0; j < n; ++j) {
        // Negligible columns add nothing, which gives the minimum-norm solution of a
        // rank-deficient system.
        if (sigma[j] < 1e-15 * largest || sigma[j] == 0) continue;
        // With the unnormalised column U_j = σ_j·u_j: (u_j·b)/σ_j = (U_j·b)/σ_j².
        double ub = 0;
        for (size_t i = 0; i < m; ++i) ub += u[j][i] * rhs[i];
        const double w = ub / (sigma[j] * sigma[j]);
        // x accumulates V·Σ⁻¹·Uᵀ·b one column at a time.
        for (size_t i = 0; i < n; ++i) x[i] += v[j][i] * w;
    }
    for (double value : x)
        if (!std::isfinite(value)) return false;
    // coefficients is written only here, so every false return leaves it untouched.
    coefficients = std::move(x);
    return true;
}

double SphericalDistance(double radius, double lat1, double long1, double lat2, double long2) {
    // The arc whose cosine is cos φ1·cos φ2·cos Δλ + sin φ1·sin φ2, in the
    // haversine form: the arccosine of a value near 1 loses half the digits
    // (13 cm between a position and itself).
    constexpr double kRad = M_PI / 180;
    const double p1 = lat1 * kRad, p2 = lat2 * kRad;
    const double sinLat = std::sin((p2 - p1) / 2), sinLong = std::sin((long2 - long1) * kRad / 2);
    // The clamp keeps rounding from pushing h outside [0, 1]. Example: one degree along the
    // equator with kEarthRadiusMetres gives 6378000 · π / 180 ≈ 111317 metres.
    const double h = std::clamp(sinLat * sinLat + std::cos(p1) * std::cos(p2) * sinLong * sinLong, 0.0, 1.0);
    return radius * 2 * std::asin(std::sqrt(h));
}

}  // namespace velmora
