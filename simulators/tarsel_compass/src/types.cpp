/*
 * Builds and checks the compass identity, and maps each sentence type to its name and to its
 * rate-index parameter. withFirmwareRev writes a revision from 0 to 999 as "x.yy" into characters
 * 4 to 7 of the version string. identityProblem runs its checks in order and returns a sentence
 * for the first one that fails, or an empty string when the identity is acceptable. Those checks
 * include the "Rev x.yy" layout that withFirmwareRev writes.
 */
#include "tarsel_sim/types.h"

#include <cctype>

#include "tarsel_sim/parameters.h"

namespace tarsel_sim {

namespace {
// True only when i lies inside s and holds a decimal digit; the unsigned char cast keeps isdigit
// defined for bytes above 127.
bool digitAt(const std::string& s, std::size_t i) { return i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); }
}  // namespace

// Works on a copy and returns it; a revision outside 0..999 or a version shorter than 8 characters
// comes back unchanged. Example: 705 on "Rev 2.05 SC 11/20/01" gives "Rev 7.05 SC 11/20/01".
Identity withFirmwareRev(Identity identity, int firmwareRev)
{
    if (firmwareRev < 0 || firmwareRev > 999 || identity.version.size() < 8)
        return identity;
    // Hundreds digit, 705 / 100 = 7.
    identity.version[4] = static_cast<char>('0' + firmwareRev / 100);
    identity.version[5] = '.';
    // Tens digit, 705 / 10 % 10 = 0.
    identity.version[6] = static_cast<char>('0' + firmwareRev / 10 % 10);
    identity.version[7] = static_cast<char>('0' + firmwareRev % 10);
    return identity;
}

std::string identityProblem(const Identity& identity)
{
    if (identity.name.empty())
        return "the name is empty";
    // Checks name and version in one pass over their concatenation.
    for (char c : identity.name + identity.version)
        if (c == '*' || c == '$' || c == '#' || c == ',' || c == '\r' || c == '\n' || !std::isprint(static_cast<unsigned char>(c)))
            return "the name and version may not hold '*', '$', '#', ',' or control characters";
    if (identity.name.find(" Rev") != std::string::npos)
        return "the name may not contain \" Rev\"";
    const std::string& v = identity.version;
    // rfind with position 0 is a prefix test; characters 4 to 7 must then read digit, '.', digit,
    // digit.
    if (v.rfind("Rev ", 0) != 0 || !digitAt(v, 4) || v[5] != '.' || !digitAt(v, 6) || !digitAt(v, 7))
        return "the version must start with \"Rev x.yy\" (for example \"Rev 2.05 SC 11/20/01\")";
    // The host takes the date from two characters before the first '/' found
    // 11 or more characters after "Rev".
    const std::size_t slash = v.find('/', 11);
    // At least five characters must follow the slash. In "Rev 2.05 SC 11/20/01" the slash sits at
    // index 14, and 14 + 6 = 20 is exactly the length.
    if (slash == std::string::npos || slash + 6 > v.size())
        return "the version must hold a date such as 11/20/01 after the first 11 characters";
    return {};
}

const char* sentenceTypeName(SentenceType type)
{
    // Indexed by enumerator value, so this order must follow the SentenceType order.
    static const char* const names[] = {"HDG", "HDT", "XDR", "HPR", "CCD", "ASCII", "RCD"};
    return names[static_cast<int>(type)];
}

int rateParameter(SentenceType type)
{
    switch (type) {
    case SentenceType::HDG:
        return ID_cHDGrateIndex;
    case SentenceType::HDT:
        return ID_cHDTrateIndex;
    case SentenceType::XDR:
        return ID_cXDRrateIndex;
    case SentenceType::HPR:
        return ID_cHPRrateIndex;
    case SentenceType::CCD:
        return ID_cCCDrateIndex;
    case SentenceType::ASCII:
        return ID_cASCIIrateIndex;
    case SentenceType::RCD:
        return ID_cRCDrateIndex;
    }
    // Reached only for a value outside the seven enumerators.
    return ID_cHDGrateIndex;
}

}  // namespace tarsel_sim
