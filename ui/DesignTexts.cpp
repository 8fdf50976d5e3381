/*
 * Compares the design's texts, swaps their decimal separators and turns them into numbers, mostly
 * by walking the InputMembers and HousingMembers tables through member pointers. The two kinds of
 * text fail differently: an unusable housing text quietly gives way to a default, while a bad
 * numeric input stops StoreInputs with an error that carries its name.
 */
#include "DesignTexts.h"

#include <stdexcept>

#include "NumberText.h"

// Compares characters, not values: "0.1" and "0.10" make two designs unequal.
bool TDesignTexts::operator==(const TDesignTexts& other) const
{
    for (const TInputMember& member : InputMembers)
        if (this->*member.text != other.*member.text)
            return false;
    for (const THousingMember& member : HousingMembers)
        if (this->*member.text != other.*member.text)
            return false;
    return true;
}

bool HasHousing(const TDesignTexts& texts)
{
    // Text that is no number counts as given here, although HousingOfTexts would use the default
    // for it.
    for (const THousingMember& member : HousingMembers)
        if (!(texts.*member.text).isEmpty())
            return true;
    return false;
}

THousing HousingOfTexts(const TDesignTexts& texts, char decimalSeparator, double bMm)
{
    THousing housing = DefaultHousing(bMm);
    // Paired with HousingMembers by index, so both must keep the same order.
    double* fields[] = {&housing.EndClearanceMm, &housing.SideClearanceMm, &housing.PinDiameterMm};
    for (std::size_t i = 0; i < HousingMembers.size(); ++i) {
        const QString& text = texts.*HousingMembers[i].text;
        if (text.isEmpty())
            continue;
        // A failed conversion leaves the default in place and the loop goes on to the next text.
        try {
            const double value = static_cast<double>(TextToReal(text.toStdString(), decimalSeparator));
            if (IsHousingLength(value))
                *fields[i] = value;
        } catch (const EConvertError&) {
        }
    }
    return housing;
}

TDesignTexts WithSeparator(const TDesignTexts& texts, char from, char to)
{
    TDesignTexts converted = texts;
    if (from == to)
        return converted;
    // Skipping the non-real inputs keeps a comma in a material name: from ',' to '.', only a real
    // such as "0,1" changes, to "0.1".
    for (const TInputMember& member : InputMembers)
        if (member.real)
            (converted.*member.text).replace(QLatin1Char(from), QLatin1Char(to));
    for (const THousingMember& member : HousingMembers)
        (converted.*member.text).replace(QLatin1Char(from), QLatin1Char(to));
    return converted;
}

namespace {

// Converts one input's text, a conversion error naming the input.
template <class Convert>
auto Converted(const TDesignTexts& texts, const TInputMember& member, Convert convert)
{
    try {
        return convert((texts.*member.text).toStdString());
    } catch (const EConvertError& error) {
        throw EInputConvertError(error, member.name);
    }
}

const TInputMember& Input(QString TDesignTexts::*text)
{
    for (const TInputMember& member : InputMembers)
        if (member.text == text)
            return member;
    // Reached only when a field is asked for that has no table entry.
    throw std::logic_error("an input missing from InputMembers");
}

}  // namespace

void StoreInputs(const TDesignTexts& texts, char decimalSeparator, TComblineData& data)
{
    const auto real = [&texts, decimalSeparator](QString TDesignTexts::*text) {
        return Converted(texts, Input(text), [decimalSeparator](const std::string& t) {
            return TextToReal(t, decimalSeparator);
        });
    };
    // Statement order decides which of several bad inputs is reported: the first one.
    data.NumElements = Converted(texts, Input(&TDesignTexts::NumElements), TextToInteger);
    data.Ripple = real(&TDesignTexts::Ripple);
    data.ResponseType = texts.ResponseType.toStdString();
    data.Bandwidth = real(&TDesignTexts::Bandwidth);
    data.CentreFreq = real(&TDesignTexts::CentreFreq);
    data.LineLength = real(&TDesignTexts::LineLength);
    data.GPSpacing = real(&TDesignTexts::GPSpacing);
    data.Dielectric = real(&TDesignTexts::Dielectric);
    data.Material = texts.Material.toStdString();
}
