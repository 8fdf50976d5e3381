// GNU MPFR as an independent oracle for the number texts (tests and fuzzers
// only; the program never links it): correctly rounded decimal <-> binary
// conversion in arbitrary precision, set up here to be the x87 extended
// format exactly.
//
// MPFR writes a number as 0.m * 2^e with m in [1/2, 1), so the x87 format's
// largest finite value (1 - 2^-64) * 2^16384 has e = 16384 (emax), its
// smallest normal 2^-16382 has e = -16381, and its smallest denormal 2^-16445
// has e = -16444 (emin). With 64 bits of precision and that range,
// mpfr_subnormalize rounds a result again to the bits a denormal keeps, using
// the first rounding's direction, so the pair is one correct rounding (the
// MPFR manual's recipe for emulating IEEE 754 formats).
#pragma once

#include <mpfr.h>

#include <string>

// Sets the exponent range for the extended format while it lives, restoring
// the thread's previous range afterwards.
class TExtendedRange {
public:
    TExtendedRange() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax())
    {
        mpfr_set_emin(-16444);
        mpfr_set_emax(16384);
    }
    ~TExtendedRange()
    {
        mpfr_set_emin(emin_);
        mpfr_set_emax(emax_);
    }
    TExtendedRange(const TExtendedRange&) = delete;
    TExtendedRange& operator=(const TExtendedRange&) = delete;

private:
    mpfr_exp_t emin_;
    mpfr_exp_t emax_;
};

// The long double nearest to a decimal text without a decimal point
// ("-0123450e-21": optional sign, digits, optional exponent), ties to even,
// denormals included; false when it rounds beyond the largest finite value.
inline bool MpfrNearestExtended(const std::string& decimal, long double& nearest)
{
    const TExtendedRange range;
    mpfr_t x;
    mpfr_init2(x, 64);
    int ternary = mpfr_strtofr(x, decimal.c_str(), nullptr, 10, MPFR_RNDN);
    ternary = mpfr_check_range(x, ternary, MPFR_RNDN);
    mpfr_subnormalize(x, ternary, MPFR_RNDN);
    const bool finite = !mpfr_inf_p(x);
    nearest = mpfr_get_ld(x, MPFR_RNDN);  // exact: x is a long double now
    mpfr_clear(x);
    return finite;
}

// |value| (finite, not zero) to 18 significant digits, rounded to nearest:
// |value| ~ 0.digits * 10^power.
struct TMpfrDigits {
    std::string digits;
    long power;
};

inline TMpfrDigits MpfrEighteenDigits(long double value)
{
    mpfr_t x;
    mpfr_init2(x, 64);
    mpfr_set_ld(x, value < 0 ? -value : value, MPFR_RNDN);  // exact: 64 bits hold every long double
    char digits[32];
    mpfr_exp_t power = 0;
    mpfr_get_str(digits, &power, 10, 18, x, MPFR_RNDN);
    mpfr_clear(x);
    return {digits, static_cast<long>(power)};
}
