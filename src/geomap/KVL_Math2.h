#pragma once
// Numerical helpers of the map calibration: straight-line and parabola fits
// from running sums, least squares through a singular value decomposition,
// and the great-circle distance.
#include <vector>

namespace velmora {

// Accumulates pairs (x, y). The fits are the closed-form least-squares
// solutions from the running sums; r² is 1 when the y values have no spread.
class TCurveFit {
public:
    void Add(double x, double y);
    void Clear() { *this = TCurveFit(); }
    int Count() const { return n_; }

    // y = k·x + d. Raises EKVLMath2Error "CalcLinFit: not enough data
    // points" with fewer than 2 pairs. When the x values have no spread the
    // line is the horizontal one through the mean of y (k = 0).
    void CalcLinFit(double& k, double& d, double& r2) const;
    // y = a0 + a1·x + a2·x². Raises EKVLMath2Error "CalcParabolFit: not
    // enough data points" with fewer than 3 pairs. When the x values do not
    // determine a parabola (fewer than three distinct values) the fit falls
    // back to the straight line, and without x spread to the mean of y.
    void CalcParabolFit(double& a0, double& a1, double& a2, double& r2) const;
    // Sample standard deviation of the differences x − y (0 with fewer than
    // two pairs).
    double StdDevOfDifferences() const;

private:
    int n_ = 0;
    double sx_ = 0, sy_ = 0, sxx_ = 0, syy_ = 0, sxy_ = 0, sxxy_ = 0, sxxx_ = 0, sxxxx_ = 0;
};

// Least squares solution of rows · coefficients ≈ rhs, through a singular
// value decomposition (one-sided Jacobi); singular values below 1e-15 times
// the largest are taken as zero, which gives the minimum-norm solution of an
// underdetermined or rank-deficient system. Every row must have the same
// length. False, with `coefficients` untouched, when there are no rows, the
// input is not finite or the decomposition does not converge.
bool SolveLeastSquares(const std::vector<std::vector<double>>& rows, const std::vector<double>& rhs,
                       std::vector<double>& coefficients);

// Great-circle distance between two positions in degrees, in the unit of
// `radius`; equal positions give exactly 0.
double SphericalDistance(double radius, double lat1, double long1, double lat2, double long2);

// The earth radius that every distance of the program uses, in metres.
constexpr double kEarthRadiusMetres = 6378000.0;

}  // namespace velmora
