/*
 * Recognises the compass's data sentences by their fixed prefix and parses each one into its data
 * struct. Each FieldReader is built to end at the '*', or at a marker, and its calls run in
 * reverse field order, so every parser takes the last field first. A missing or malformed field
 * returns nullopt before anything is filled in. mergeXdr folds a partial XDR result into the last
 * known values.
 */
#include "sentences.h"

#include "field_reader.h"

namespace tarsel {

SentenceType classifySentence(std::string_view frame)
{
    // The size check makes frame[1] and substr(2) valid; the prefixes include their trailing
    // comma, so "$HCHDGX," stays Unknown.
    if (frame.size() < 2 || frame[0] != '$')
        return SentenceType::Unknown;
    const std::string_view rest = frame.substr(2);
    if (frame[1] == 'P') {
        if (rest.starts_with("KVXHPR,"))
            return SentenceType::HPR;
        if (rest.starts_with("KVXCCD,"))
            return SentenceType::CCD;
        if (rest.starts_with("KVXRCD,"))
            return SentenceType::RCD;
    } else if (frame[1] == 'H') {
        if (rest.starts_with("CHDG,"))
            return SentenceType::HDG;
        if (rest.starts_with("CHDT,"))
            return SentenceType::HDT;
        if (rest.starts_with("CXDR,"))
            return SentenceType::XDR;
    }
    return SentenceType::Unknown;
}

// $HCHDG,123.4,0.0,E,5.5,W*hh
// heading, deviation, deviation E/W, variation, variation E/W; W counts negative.
std::optional<Parsed<HdgData>> parseHdg(std::string_view frame, std::size_t star)
{
    FieldReader r(frame, star);
    const auto varDir = r.character();
    const auto variation = r.decimal();
    const auto devDir = r.character();
    const auto deviation = r.decimal();
    const auto headingText = r.field();
    if (!varDir || !variation || !devDir || !deviation || !headingText)
        return std::nullopt;
    // point starts as whether the reader saw a '.' in the fields it parsed and is handed to
    // decimalValue with the heading text; whatever it holds afterwards becomes decimalPoint.
    bool point = r.sawDecimalPoint();
    Parsed<HdgData> out;
    out.value.heading = decimalValue(*headingText, point);
    // An empty heading field marks noHeading instead of failing the sentence.
    out.value.noHeading = headingText->empty() ? 1 : 0;
    // Only 'W' negates: "5.5,W" gives a variation of -55, and any other letter leaves the value
    // positive.
    out.value.deviation = static_cast<std::int16_t>(*devDir == 'W' ? -*deviation : *deviation);
    out.value.variation = static_cast<std::int16_t>(*varDir == 'W' ? -*variation : *variation);
    out.decimalPoint = point;
    return out;
}

// $HCHDT,123.4,T*hh
// heading, then the letter T right before the '*'.
std::optional<Parsed<HdtData>> parseHdt(std::string_view frame, std::size_t star)
{
    // The sentence must end in ",T" right before the '*': for "$HCHDT,123.4,T*" star is 14 and the
    // reader ends at 12, so its last field is "123.4". A star below 2 is rejected before any
    // indexing.
    if (star < 2 || frame[star - 1] != 'T' || frame[star - 2] != ',')
        return std::nullopt;
    FieldReader r(frame, star - 2);
    const auto headingText = r.field();
    if (!headingText)
        return std::nullopt;
    Parsed<HdtData> out;
    bool point = false;
    out.value.heading = decimalValue(*headingText, point);
    out.value.noHeading = headingText->empty() ? 1 : 0;
    out.decimalPoint = point;
    return out;
}

// $HCXDR,A,171,D,PITCH,A,-37,D,ROLL,G,367,,MAGX,G,2420,,MAGY,G,-8984,,MAGZ,G,9320,,MAGT*hh
// Each quantity is the field right before its marker; a marker may be absent.
std::optional<Parsed<XdrData>> parseXdr(std::string_view frame, std::size_t star)
{
    struct Marker {
        std::string_view text;
        std::uint8_t bit;
        bool decimal;
        std::int16_t XdrData::*member;
    };
    static constexpr Marker kMarkers[] = {
        {",D,PITCH", XDR_PITCH, true, &XdrData::pitch}, {",D,ROLL", XDR_ROLL, true, &XdrData::roll},
        {",,MAGX", XDR_MAGX, false, &XdrData::magX},    {",,MAGY", XDR_MAGY, false, &XdrData::magY},
        {",,MAGZ", XDR_MAGZ, false, &XdrData::magZ},    {",,MAGT", XDR_MAGT, false, &XdrData::magT},
    };
    const std::string_view body = frame.substr(0, star);
    Parsed<XdrData> out;
    for (const Marker& m : kMarkers) {
        // Only the first occurrence of each marker counts, and the reader ends where the marker
        // starts, so in "A,171,D,PITCH" the value read is "171". An absent marker is skipped, but
        // a marker whose value cannot be read rejects the whole sentence.
        const std::size_t at = body.find(m.text);
        if (at == std::string_view::npos)
            continue;
        FieldReader r(frame, at);
        const auto value = m.decimal ? r.decimal() : r.integer();
        if (!value)
            return std::nullopt;
        out.value.*m.member = *value;
        out.value.present |= m.bit;
        // Set when the field of any quantity held a '.'.
        out.decimalPoint = out.decimalPoint || r.sawDecimalPoint();
    }
    return out;
}

void mergeXdr(XdrData& latest, const XdrData& update)
{
    if (update.present & XDR_PITCH)
        latest.pitch = update.pitch;
    if (update.present & XDR_ROLL)
        latest.roll = update.roll;
    if (update.present & XDR_MAGX)
        latest.magX = update.magX;
    if (update.present & XDR_MAGY)
        latest.magY = update.magY;
    if (update.present & XDR_MAGZ)
        latest.magZ = update.magZ;
    if (update.present & XDR_MAGT)
        latest.magT = update.magT;
    // present becomes the update's bits alone, not their union with what latest held before.
    latest.present = update.present;
}

// $PKVXHPR,123.4,N,-1.2,N,0.5,N*hh
// heading, status, pitch, status, roll, status.
std::optional<Parsed<HprData>> parseHpr(std::string_view frame, std::size_t star)
{
    FieldReader r(frame, star);
    // Read last field first: roll status, roll, pitch status, pitch, heading status, heading; the
    // status characters are stored as their character codes.
    const auto rollStatus = r.character();
    const auto roll = r.decimal();
    const auto pitchStatus = r.character();
    const auto pitch = r.decimal();
    const auto headingStatus = r.character();
    const auto heading = r.decimal();
    if (!rollStatus || !roll || !pitchStatus || !pitch || !headingStatus || !heading)
        return std::nullopt;
    Parsed<HprData> out;
    out.value = {*heading, *pitch, *roll, static_cast<std::uint8_t>(*headingStatus),
                 static_cast<std::uint8_t>(*pitchStatus), static_cast<std::uint8_t>(*rollStatus)};
    out.decimalPoint = r.sawDecimalPoint();
    return out;
}

// $PKVXCCD,tanP,tanR,magX,magY,magZ,magT,heading*hh
// tanP and tanR are tangents of pitch and roll x 32768; an empty heading means none.
std::optional<Parsed<CcdData>> parseCcd(std::string_view frame, std::size_t star)
{
    FieldReader r(frame, star);
    // The heading is taken as raw text so that an empty one can mark noHeading; the six integers
    // then run from magT back to tanP.
    const auto headingText = r.field();
    const auto magT = r.integer();
    const auto magZ = r.integer();
    const auto magY = r.integer();
    const auto magX = r.integer();
    const auto tanR = r.integer();
    const auto tanP = r.integer();
    if (!headingText || !magT || !magZ || !magY || !magX || !tanR || !tanP)
        return std::nullopt;
    Parsed<CcdData> out;
    bool point = false;
    out.value = {*tanP, *tanR, *magX, *magY, *magZ, *magT, decimalValue(*headingText, point),
                 static_cast<std::uint8_t>(headingText->empty() ? 1 : 0)};
    out.decimalPoint = point;
    return out;
}

// $PKVXRCD,tiltAp,tiltAm,tiltBp,tiltBm,magA,magB,magC,magAsr,magBsr,magCsr*hh
std::optional<Parsed<RcdData>> parseRcd(std::string_view frame, std::size_t star)
{
    FieldReader r(frame, star);
    std::int16_t v[10];
    // Filling v from index 9 downwards matches the backwards reads, so v[0] is the first field,
    // tiltAp; decimalPoint stays false.
    for (int i = 9; i >= 0; --i) {
        const auto value = r.integer();
        if (!value)
            return std::nullopt;
        v[i] = *value;
    }
    Parsed<RcdData> out;
    out.value = {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]};
    return out;
}

}  // namespace tarsel
