#include "Realisation.h"

#include <cmath>

const std::vector<TRealisation>& Realisations()
{
    static const std::vector<TRealisation> table = {
        {"As designed", AsDesigned},
    };
    return table;
}

TLineArray AsDesigned(const TDesignBuild& build) { return DesignedArray(build.Design()); }

bool HasUnloadedQ(const TComblineData& design)
{
    const double q = static_cast<double>(design.UnloadedQ);
    return q > 0 && std::isfinite(q);
}

TLineArray WithUnloadedQ(TLineArray array, const TComblineData& design)
{
    if (HasUnloadedQ(design))
        array.Q = LineQualityFactor(static_cast<double>(design.UnloadedQ), array.LineLength);
    return array;
}
