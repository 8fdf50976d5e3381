// Touchstone version 1.1 files of a two-port: "# MHz S RI R 50", comment
// lines, then one line per frequency with S11, S21, S12, S22 as real and
// imaginary parts (the two-port order of the format). Qt-free and free of
// the user's locale: every number is written by std::to_chars with 17
// significant digits, which read back as the same double, and a full stop.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Response.h"

// The network as a callable: the four S-parameters at a frequency in MHz
// (TResponseNetwork::At, or any other two-port).
using TTwoPortAt = std::function<TSParameters(double frequencyMHz)>;

// A network value that is NaN or infinite; what() is the message shown.
class ENonFiniteResponse : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file for the frequencies (MHz, in the order given), every value
// taken from `network`. Each comment becomes one "! " line, its control
// characters replaced by blanks. Throws ENonFiniteResponse, writing
// nothing, when a frequency or an S-parameter is not finite.
std::string TouchstoneText(const std::vector<std::string>& comments, const std::vector<double>& frequenciesMHz,
                           const TTwoPortAt& network);

// count frequencies evenly from first to last, both included (a single
// one at first when count is 1).
std::vector<double> EvenFrequencies(double first, double last, int count);

// 17 significant digits in scientific form ("1.0000000000000000e+03").
std::string SeventeenDigits(double value);
