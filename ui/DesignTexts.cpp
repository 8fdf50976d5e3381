#include "DesignTexts.h"

#include <stdexcept>

#include "NumberText.h"

bool TDesignTexts::operator==(const TDesignTexts& other) const
{
    for (const TInputMember& member : InputMembers)
        if (this->*member.text != other.*member.text)
            return false;
    return true;
}

TDesignTexts WithSeparator(const TDesignTexts& texts, char from, char to)
{
    TDesignTexts converted = texts;
    if (from == to)
        return converted;
    for (const TInputMember& member : InputMembers)
        if (member.real)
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
