// The constants of the program, each in one place: the design run's own
// rounded figures, the physical constants its simulation checks it with,
// the response types and the resonator materials.
#pragma once

#include <array>
#include <cmath>
#include <string_view>

// The extended value nearest to pi, which lies just above pi. The design
// run's every pi is this value; the double simulation rounds it once more.
inline constexpr long double Pi = 3.141592653589793238462643383279502884L;

// The design run's constants, rounded as its equations write them: the
// wave impedance of free space in ohms, and the speed of light in m*MHz.
inline constexpr long double DesignWaveImpedance = 376.7L;
inline constexpr long double DesignSpeedOfLight = 299.8L;

inline constexpr long double TerminalAdmittance = 0.02L;   // Y_A, 50 ohm source and load
inline constexpr long double ResonatorAdmittance = 0.0143L; // Y_a, about 70 ohm resonator lines

// The physical constants of the simulation, which checks a design against
// nature rather than against the design run's roundings: c exactly (SI),
// mu0 = 4 pi 1e-7 H/m (the pre-2019 exact value, within 1e-9 of the
// measured one), and the impedance of free space eta0 = mu0 c, 376.7303 ohm.
inline constexpr double SpeedOfLight = 299792458.0;  // m/s
inline constexpr double VacuumPermeability = 4e-7 * static_cast<double>(Pi);  // H/m
inline constexpr double FreeSpaceImpedance = VacuumPermeability * SpeedOfLight;  // ohms
inline constexpr double VacuumPermittivity = 1 / (VacuumPermeability * SpeedOfLight * SpeedOfLight);  // F/m
inline constexpr double PortImpedance = 50.0;  // ohms, the simulated source and load

// The response types, in the order the input window lists them: exactly
// the text EqualRippleName selects the equal-ripple (Chebyshev) prototype,
// exactly MaximallyFlatName the maximally flat one; the design run refuses
// any other text (IsKnownResponseType), an empty one included.
inline constexpr std::string_view MaximallyFlatName = "Maximally Flat";
inline constexpr std::string_view EqualRippleName = "Tchebyscheff";
inline constexpr std::array<std::string_view, 2> ResponseTypeNames = {MaximallyFlatName, EqualRippleName};
inline bool IsEqualRipple(std::string_view responseType) { return responseType == EqualRippleName; }
inline bool IsKnownResponseType(std::string_view responseType)
{
    for (std::string_view name : ResponseTypeNames)
        if (responseType == name)
            return true;
    return false;
}

// The resonator materials, in the order the input window lists them, and
// their factors: the skin depths relative to one another (square roots of
// the resistivities), so the unloaded Q falls as the factor grows.
inline constexpr std::array<std::string_view, 4> MaterialNames = {"Aluminium", "Brass", "Copper", "Silver"};
inline constexpr std::array<long double, 4> MaterialFactors = {8.7L, 13.4L, 6.95L, 6.76L};
