#include "DesignTexts.h"

#include "NumberText.h"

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
    for (const THousingMember& member : HousingMembers)
        if (!(texts.*member.text).isEmpty())
            return true;
    return false;
}

THousing HousingOfTexts(const TDesignTexts& texts, char decimalSeparator, double bMm)
{
    THousing housing = DefaultHousing(bMm);
    double* fields[] = {&housing.EndClearanceMm, &housing.SideClearanceMm, &housing.PinDiameterMm};
    for (std::size_t i = 0; i < HousingMembers.size(); ++i) {
        const QString& text = texts.*HousingMembers[i].text;
        if (text.isEmpty())
            continue;
        try {
            const double value = static_cast<double>(TextToReal(text.toStdString(), decimalSeparator));
            if (value > 0 && value < 1e300)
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
    for (const TInputMember& member : InputMembers)
        if (member.real)
            (converted.*member.text).replace(QLatin1Char(from), QLatin1Char(to));
    for (const THousingMember& member : HousingMembers)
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
