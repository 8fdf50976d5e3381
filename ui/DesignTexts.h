// The nine design inputs as texts, the way the design input window holds
// them and a design file keeps them, and their conversion into the design
// record.
//
// InputMembers lists them in the order of a design file's "inputs" member
// (the window's top-to-bottom order), each with the name it has there and
// whether it is one of the six real inputs, whose decimal separator is the
// regional one in the window and a full stop in a file.
#pragma once

#include <QString>
#include <array>

#include "ComblineData.h"
#include "Housing.h"
#include "NumberText.h"

struct TDesignTexts {
    QString NumElements;
    QString ResponseType;
    QString Ripple;
    QString CentreFreq;
    QString Bandwidth;
    QString LineLength;
    QString GPSpacing;
    QString Dielectric;
    QString Material;
    // The housing, in mm, as a design file may give it (its optional
    // "housing" member, which a reader of the first version ignores):
    // empty where the design's default holds (Housing.h).
    QString EndClearance{};
    QString SideClearance{};
    QString PinDiameter{};

    bool operator==(const TDesignTexts& other) const;
    bool operator!=(const TDesignTexts& other) const { return !(*this == other); }
};

struct TInputMember {
    const char* name;            // member name in a design file, field name of the record
    QString TDesignTexts::*text;
    bool real;                   // a real number, written with the decimal separator
};

inline const std::array<TInputMember, 9> InputMembers = {{
    {"NumElements", &TDesignTexts::NumElements, false},
    {"ResponseType", &TDesignTexts::ResponseType, false},
    {"Ripple", &TDesignTexts::Ripple, true},
    {"CentreFreq", &TDesignTexts::CentreFreq, true},
    {"Bandwidth", &TDesignTexts::Bandwidth, true},
    {"LineLength", &TDesignTexts::LineLength, true},
    {"GPSpacing", &TDesignTexts::GPSpacing, true},
    {"Dielectric", &TDesignTexts::Dielectric, true},
    {"Material", &TDesignTexts::Material, false},
}};

// The housing's texts, in the order of a design file's "housing" member,
// each with its name there; all are reals.
struct THousingMember {
    const char* name;
    QString TDesignTexts::*text;
};
inline const std::array<THousingMember, 3> HousingMembers = {{
    {"EndClearance", &TDesignTexts::EndClearance},
    {"SideClearance", &TDesignTexts::SideClearance},
    {"PinDiameter", &TDesignTexts::PinDiameter},
}};

// Whether any of the housing's texts is given.
bool HasHousing(const TDesignTexts& texts);

// The housing the texts give for bars between planes bMm apart: each text
// given, in mm; each left empty, or not a positive number, the default's
// (DefaultHousing).
THousing HousingOfTexts(const TDesignTexts& texts, char decimalSeparator, double bMm);

// The same texts with every real input's `from` separator replaced by `to`;
// the count and the two names stay as they are.
TDesignTexts WithSeparator(const TDesignTexts& texts, char from, char to);

// A conversion error of one input: what() is the conversion's message,
// unchanged; Member is the input's name in InputMembers ("CentreFreq").
class EInputConvertError : public EConvertError {
public:
    EInputConvertError(const EConvertError& error, const char* member) : EConvertError(error), Member(member) {}
    const char* Member;
};

// Converts the texts (NumberText.h) into the record's nine input fields,
// read in the fixed order of Calculate -- count, ripple, response type,
// bandwidth, centre frequency, line length, spacing, dielectric,
// material -- each stored before the next is read, so a conversion error
// leaves the fields before it written and the rest unchanged. Throws
// EInputConvertError naming the input.
void StoreInputs(const TDesignTexts& texts, char decimalSeparator, TComblineData& data);
