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
    const auto real = [decimalSeparator](const QString& text) {
        return TextToReal(text.toStdString(), decimalSeparator);
    };
    data.NumElements = TextToInteger(texts.NumElements.toStdString());
    data.Ripple = real(texts.Ripple);
    data.ResponseType = texts.ResponseType.toStdString();
    data.Bandwidth = real(texts.Bandwidth);
    data.CentreFreq = real(texts.CentreFreq);
    data.LineLength = real(texts.LineLength);
    data.GPSpacing = real(texts.GPSpacing);
    data.Dielectric = real(texts.Dielectric);
    data.Material = texts.Material.toStdString();
}
