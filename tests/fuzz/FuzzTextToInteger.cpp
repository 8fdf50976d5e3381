// TextToInteger against an independent reading: every text is classified
// here by its shape alone (blanks, sign, digits, prefix), and std::from_chars,
// which knows nothing of prefixes or blanks, supplies the value.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "NumberText.h"

namespace {

bool AllOf(const std::string& s, std::size_t from, bool (*accept)(char))
{
    for (std::size_t i = from; i < s.size(); ++i)
        if (!accept(s[i]))
            return false;
    return from < s.size();
}

bool Decimal(char c) { return c >= '0' && c <= '9'; }
bool Hexadecimal(char c) { return Decimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// What the text must read as: refused, or accepted with this value.
struct Expected {
    bool accepted;
    std::int32_t value;
};

Expected Independent(const std::string& text)
{
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return {false, 0};
    const std::string body = text.substr(start);

    std::size_t prefix = 0;
    if (body[0] == '$' || body[0] == 'x' || body[0] == 'X')
        prefix = 1;
    else if (body.size() >= 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X'))
        prefix = 2;
    if (prefix != 0) {
        if (!AllOf(body, prefix, Hexadecimal))
            return {false, 0};
        std::size_t first = body.find_first_not_of('0', prefix);
        if (first == std::string::npos)
            return {true, 0};
        if (body.size() - first > 8)
            return {false, 0};
        std::uint32_t bits = 0;
        std::from_chars(body.data() + first, body.data() + body.size(), bits, 16);
        return {true, static_cast<std::int32_t>(static_cast<std::int64_t>(bits) - (bits >> 31 ? 4294967296LL : 0))};
    }

    std::size_t digits = 0;
    if (body[0] == '+' || body[0] == '-')
        digits = 1;
    if (!AllOf(body, digits, Decimal))
        return {false, 0};
    // from_chars takes a minus but not a plus.
    const std::string number = body[0] == '+' ? body.substr(1) : body;
    std::int32_t value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value, 10);
    if (result.ec != std::errc() || result.ptr != number.data() + number.size())
        return {false, 0};
    return {true, value};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Expected expected = Independent(text);
    try {
        const std::int32_t value = TextToInteger(text);
        FUZZ_CHECK(expected.accepted, text, "accepted with " + std::to_string(value) + ", should be refused");
        FUZZ_CHECK(value == expected.value, text,
                   "read as " + std::to_string(value) + ", expected " + std::to_string(expected.value));
    } catch (const EConvertError& error) {
        FUZZ_CHECK(!expected.accepted, text, "refused, expected " + std::to_string(expected.value));
        const std::string message = "'" + text + "' is not a valid integer value";
        // what() is a C string: a text with a NUL in it shows only up to there.
        FUZZ_CHECK(text.find('\0') != std::string::npos || message == error.what(), text,
                   std::string("message: ") + error.what());
    }
    return 0;
}
