// What a design becomes when it is built, as the response simulates it.
//
// A realisation turns a finished design into the TLineArray of Response.h:
// "As designed" is the network the design run wrote into the record
// (DesignedArray). Each realisation is one row of Realisations(), a name
// and a function; the response window lists the rows in order and
// simulates the one chosen. A TDesignBuild carries the design to them and
// keeps what several rows share and is costly to find, computed on first
// use and kept while the design stays.
//
// Losses are the design's: the record's UnloadedQ is the Q of a resonator,
// which WithUnloadedQ turns into the Q of its lines (LineQualityFactor).
//
// Qt-free.
#pragma once

#include <string_view>
#include <vector>

#include "ComblineData.h"
#include "Response.h"

// A finished design on its way to being built.
class TDesignBuild {
public:
    explicit TDesignBuild(const TComblineData& design) : design_(design) {}
    const TComblineData& Design() const { return design_; }

private:
    TComblineData design_;
};

struct TRealisation {
    std::string_view Name;
    // The lossless array; throws DesignError (SimulationError or a
    // synthesis's error) with a plain sentence when it cannot be built.
    TLineArray (*Build)(const TDesignBuild& build);
};

// Every realisation, in the order the response window lists them.
const std::vector<TRealisation>& Realisations();

// The network as designed: DesignedArray of the record.
TLineArray AsDesigned(const TDesignBuild& build);

// Whether the design's unloaded Q is a loss the simulation can apply: a
// positive finite number. The design run allows a Q of zero or below
// (from a negative ground-plane spacing or material factor).
bool HasUnloadedQ(const TComblineData& design);

// The array with the conductor loss of resonators of the design's unloaded
// Q; unchanged (lossless) where HasUnloadedQ is false.
TLineArray WithUnloadedQ(TLineArray array, const TComblineData& design);
