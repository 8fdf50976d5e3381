// The inputs of one design as the input window leaves them in the record:
// degrees, MHz, mm. Shared by the design-run tests.
#pragma once

#include <string>

#include "Design.h"

struct DesignInputs {
    int n = 3;
    std::string response = "Tchebyscheff";
    long double ripple = 0.1L;       // dB
    long double f0 = 1000.0L;        // MHz
    long double bandwidth = 100.0L;  // MHz
    long double degrees = 45.0L;
    long double b = 10.0L;           // mm
    long double er = 1.0L;
    std::string material = "Copper";

    void WriteTo(TComblineData& d) const
    {
        d.NumElements = n;
        d.ResponseType = response;
        d.Ripple = ripple;
        d.CentreFreq = f0;
        d.Bandwidth = bandwidth;
        d.LineLength = degrees;
        d.GPSpacing = b;
        d.Dielectric = er;
        d.Material = material;
    }

    TComblineData Record() const
    {
        TComblineData d{};
        WriteTo(d);
        return d;
    }

    // A finished design run on a fresh record.
    TComblineData Run() const
    {
        TComblineData d = Record();
        CalcFilter(d);
        return d;
    }
};

inline DesignInputs MaximallyFlat(int n)
{
    DesignInputs in;
    in.n = n;
    in.response = "Maximally Flat";
    return in;
}

inline DesignInputs EqualRipple(int n, long double ripple)
{
    DesignInputs in;
    in.n = n;
    in.ripple = ripple;
    return in;
}
