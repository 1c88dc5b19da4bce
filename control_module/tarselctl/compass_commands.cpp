// version, get, set, rate and query: one request to the compass each, one
// record back.

#include <cmath>

#include "command.h"

namespace tarselctl {

using namespace tarsel;

int commandVersion(Context& x)
{
    expectArgs(x.options, 0, 0, "version");
    ITarselControl& c = x.control();
    std::string signature, name, version;
    const int r = c.GetFirmwareVersion(&signature, &name, &version);
    if (r != TUNE_SUCCESS)
        return fail(r, "GetFirmwareVersion");
    // GetFirmwareVersion can leave CR/LF at the end of the signature. Trailing '\n' and '\r' are
    // stripped so the record's field holds no line break: "ABC\r\n" becomes "ABC". An empty or
    // all-newline signature ends up empty.
    while (!signature.empty() && (signature.back() == '\n' || signature.back() == '\r'))
        signature.pop_back();
    x.out.record({Field::string("name", name), Field::string("version", version),
                  Field::number("firmware_rev", c.FirmwareRev()), Field::string("signature", signature)});
    return kExitOk;
}

int commandGet(Context& x)
{
    expectArgs(x.options, 1, 1, "get NAME|ID");
    const KvxIdInfo& row = parameter(x.options.args[0]);
    std::int32_t value = 0;
    // The parameter is read into 32 bits. For an angle row it is narrowed to int16 before
    // formatting, so the low 16 bits are shown as signed. With --units, 3600 tenths prints as
    // 360.0.
    const int r = x.control().GetCompassParameter(static_cast<eKvxID>(row.id), &value);
    if (r != TUNE_SUCCESS)
        return fail(r, std::string("GetCompassParameter ") + row.name);
    x.out.record({Field::number("id", row.id), Field::string("name", row.name),
                  isAngleRow(row) ? x.format().angle("value", static_cast<std::int16_t>(value))
                                  : Field::number("value", value)});
    return kExitOk;
}

int commandSet(Context& x)
{
    const Options& o = x.options;
    expectArgs(o, 2, 2, "set NAME|ID VALUE");
    ITarselControl& c = x.control();
    const KvxIdInfo& row = parameter(o.args[0]);
    long value = 0;
    // With --units, an angle row's VALUE is taken in degrees and turned into the compass's own
    // unit. That is tenths when AnglesX10() is set, else mils at 6400 per circle. 90 becomes 900
    // tenths or 1600 mils.
    if (x.format().units() && isAngleRow(row)) {
        const double degrees = parseNumber(o.args[1], "VALUE");
        const double raw = c.AnglesX10() ? degrees * 10.0 : degrees * 6400.0 / 360.0;
        // The range is checked on the converted value before rounding, with the same 16-bit bounds
        // as the raw path. lround then rounds halves away from zero: 0.1 degree in mils is about
        // 1.78, which becomes 2.
        if (raw < -32768 || raw > 65535)
            throw UsageError("VALUE is out of range");
        value = std::lround(raw);
    } else {
        // What fits in the compass's 16 bits, signed or unsigned.
        value = parseInt(o.args[1], -32768, 65535, "VALUE");
    }
    const int r = c.PutCompassParameter(static_cast<eKvxID>(row.id), static_cast<std::int32_t>(value));
    if (r != TUNE_SUCCESS)
        return fail(r, std::string("PutCompassParameter ") + row.name);
    return kExitOk;
}

int commandRate(Context& x)
{
    const Options& o = x.options;
    expectArgs(o, 1, 2, "rate TYPE [RATE]");
    ITarselControl& c = x.control();
    const eNmeaType type = sentenceType(o.args[0]);
    // Two arguments write the rate; one argument reads it back and prints it.
    if (o.args.size() == 2) {
        const long rate = parseInt(o.args[1], -1000000, 1000000, "RATE");
        const int r = c.PutNmeaRate(type, static_cast<std::int32_t>(rate));
        // A TUNE_DATA_BAD refusal gets a message listing the compass's rates only when indexOfRate
        // does not find RATE among them. A refused rate that is in the list falls through to the
        // plain failure below.
        if (r == TUNE_DATA_BAD && indexOfRate(static_cast<std::int32_t>(rate)) < 0)
            return fail(r, "PutNmeaRate", std::to_string(rate) +
                                              " is not a rate of the compass (0 1 2 3 6 12 20 30 60 120 180 300 413 "
                                              "600 825 1200)");
        if (r != TUNE_SUCCESS)
            return fail(r, "PutNmeaRate");
        return kExitOk;
    }
    std::int32_t rate = 0;
    const int r = c.GetNmeaRate(type, &rate);
    if (r != TUNE_SUCCESS)
        return fail(r, "GetNmeaRate");
    // The type is printed by its name in kTypeNames, indexed by the eNmeaType that sentenceType
    // returned.
    x.out.record({Field::string("type", kTypeNames[type]), Field::number("rate", rate)});
    return kExitOk;
}

int commandQuery(Context& x)
{
    const Options& o = x.options;
    expectArgs(o, 1, 1, "query HDG|HDT|XDR|HPR|CCD|RCD");
    ITarselControl& c = x.control();
    const Host& h = x.host();
    // TYPE is upper-cased first, so "hdg" and "HDG" pick the same branch.
    const std::string type = upper(o.args[0]);
    // Ten slots cover RCD, the longest sentence. Each other branch uses only its first few.
    std::int16_t v[10] = {};
    // Every branch either assigns r from its getter or throws, so this initial value is never what
    // gets tested below.
    int r = TUNE_NUL_PTR;
    std::vector<Field> fields;
    if (type == "HDG") {
        if ((r = c.GetHDG(&v[0], &v[1], &v[2], &v[3])) == TUNE_SUCCESS)
            fields = h.hdgFields(v[0], v[1], v[2], v[3]);
    } else if (type == "HDT") {
        if ((r = c.GetHDT(&v[0], &v[1])) == TUNE_SUCCESS)
            fields = h.hdtFields(v[0], v[1]);
    } else if (type == "XDR") {
        if ((r = c.GetXDR(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6])) == TUNE_SUCCESS)
            fields = h.xdrFields(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    } else if (type == "HPR") {
        if ((r = c.GetHPR(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5])) == TUNE_SUCCESS)
            fields = h.hprFields(v[0], v[1], v[2], v[3], v[4], v[5]);
    } else if (type == "CCD") {
        if ((r = c.GetCCD(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7])) == TUNE_SUCCESS)
            fields = h.ccdFields(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    } else if (type == "RCD") {
        if ((r = c.GetRCD(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9])) == TUNE_SUCCESS)
            fields = h.rcdFields(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
    } else {
        throw UsageError("query takes HDG, HDT, XDR, HPR, CCD or RCD, not \"" + o.args[0] + "\"");
    }
    // Fields are built only when the getter succeeded. On failure the call is named after the
    // type, e.g. "GetHDG". The record uses the same builders as stream's events, so both print the
    // same fields.
    if (r != TUNE_SUCCESS)
        return fail(r, "Get" + type);
    x.out.record(fields);
    return kExitOk;
}

}  // namespace tarselctl
