#include "DesignTexts.h"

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

void StoreInputs(const TDesignTexts& texts, char decimalSeparator, TComblineData& data)
{
    const auto real = [&texts, decimalSeparator](const char* member, QString TDesignTexts::*text) {
        try {
            return TextToReal((texts.*text).toStdString(), decimalSeparator);
        } catch (const EConvertError& error) {
            throw EInputError(error, member);
        }
    };
    try {
        data.NumElements = TextToInteger(texts.NumElements.toStdString());
    } catch (const EConvertError& error) {
        throw EInputError(error, "NumElements");
    }
    data.Ripple = real("Ripple", &TDesignTexts::Ripple);
    data.ResponseType = texts.ResponseType.toStdString();
    data.Bandwidth = real("Bandwidth", &TDesignTexts::Bandwidth);
    data.CentreFreq = real("CentreFreq", &TDesignTexts::CentreFreq);
    data.LineLength = real("LineLength", &TDesignTexts::LineLength);
    data.GPSpacing = real("GPSpacing", &TDesignTexts::GPSpacing);
    data.Dielectric = real("Dielectric", &TDesignTexts::Dielectric);
    data.Material = texts.Material.toStdString();
}
