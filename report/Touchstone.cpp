/*
 * Writes a two-port's response as Touchstone text, building the whole of it in memory.
 * TouchstoneText puts the comments first, then the option line, then one line per frequency, for
 * which it calls the network once and passes each parameter through Append.
 */
#include "Touchstone.h"

#include <charconv>
#include <cmath>

std::string SeventeenDigits(double value)
{
    // The longest text is 24 characters: a sign, 17 digits, the point and an exponent such as
    // e-308. to_chars writes no terminating null, so the string is built from the range up to
    // end.ptr.
    char text[40];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 16);
    return std::string(text, end.ptr);
}

std::vector<double> EvenFrequencies(double first, double last, int count)
{
    std::vector<double> frequencies;
    // Also keeps a negative count from turning into a huge size in reserve.
    if (count < 1)
        return frequencies;
    frequencies.reserve(static_cast<std::size_t>(count));
    // The response window's own spacing (SweepResponse in Response.h).
    for (int i = 0; i < count; ++i)
        frequencies.push_back(count == 1 ? first : first + (last - first) * i / (count - 1));
    return frequencies;
}

namespace {

std::string CommentLine(std::string text)
{
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would compare
    // as negative and be blanked. A line break left in would push the rest of the comment onto a
    // line without its "!".
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    return "! " + text + "\n";
}

// The shortest text that reads back as the value ("1000", "1296.5"), for messages.
std::string Shortest(double value)
{
    char text[40];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end.ptr);
}

void Append(std::string& line, std::complex<double> s, double frequency)
{
    // Both parts are tested before either is written; the frequency serves the message alone.
    if (!std::isfinite(s.real()) || !std::isfinite(s.imag()))
        throw ENonFiniteResponse("The simulated network has no finite S-parameters at " + Shortest(frequency) + " MHz");
    line += ' ';
    line += SeventeenDigits(s.real());
    line += ' ';
    line += SeventeenDigits(s.imag());
}

}  // namespace

std::string TouchstoneText(const std::vector<std::string>& comments, const std::vector<double>& frequenciesMHz,
                           const TTwoPortAt& network)
{
    std::string text;
    for (const std::string& comment : comments)
        text += CommentLine(comment);
    text += "# MHz S RI R 50\n";
    for (const double f : frequenciesMHz) {
        // Tested before the call, so the network is never asked for a NaN or infinite frequency.
        if (!std::isfinite(f))
            throw ENonFiniteResponse("A frequency of the sweep is not a finite number");
        const TSParameters s = network(f);
        std::string line = SeventeenDigits(f);
        for (const std::complex<double> value : {s.S11, s.S21, s.S12, s.S22})
            Append(line, value, f);
        text += line;
        text += '\n';
    }
    return text;
}
