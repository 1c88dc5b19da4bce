/*
 * Writes records of named fields to one stream, as tab-separated lines or as one JSON object per
 * line, depending on the flag given at construction. record and streamRecord add any header lines
 * needed in tab mode and then pass the fields to write. write builds the whole line and flushes
 * it, so each record shows up as soon as it is made. m_headerDone and m_kindsSeen belong to each
 * Output, so headers are counted per instance.
 */
#include "output.h"

namespace tarselctl {

Field Field::decimal(std::string name, double v, int digits)
{
    char buf[64];
    // Fixed-point with the given number of decimals, e.g. decimal("hdg", 12.345, 1) gives "12.3".
    // The field is not text, so JSON writes it unquoted.
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return {std::move(name), buf, false};
}

std::string Output::jsonQuote(const std::string& s)
{
    std::string out = "\"";
    // Bytes are taken as unsigned, so bytes of 0x80 and above are copied through unchanged
    // (keeping UTF-8 intact) rather than caught by the < 0x20 test.
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// A tab-separated value never holds a tab or a line break.
std::string Output::plain(std::string value)
{
    for (char& c : value)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return value;
}

void Output::write(const std::vector<Field>& fields)
{
    std::string line;
    if (m_json) {
        line = "{";
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const Field& f = fields[i];
            line += (i ? "," : "") + jsonQuote(f.name) + ":";
            // Non-text values go out bare and an empty one becomes null: {number("frames",12),
            // none("id")} gives {"frames":12,"id":null}. The same record in tab mode is "12"
            // followed by a tab.
            line += f.text ? jsonQuote(f.value) : f.value.empty() ? std::string("null") : f.value;
        }
        line += "}";
    } else {
        for (std::size_t i = 0; i < fields.size(); ++i)
            line += (i ? "\t" : "") + plain(fields[i].value);
    }
    std::fprintf(m_out, "%s\n", line.c_str());
    // Flushed per line, so a reader on a pipe sees each record as soon as it is written.
    std::fflush(m_out);
}

void Output::record(const std::vector<Field>& fields)
{
    // Tab mode only, and once per Output: the header takes its names from the first record. Later
    // records keep it even if their fields differ. JSON needs no header because each object
    // carries its own names.
    if (!m_json && !m_headerDone) {
        std::string header;
        for (std::size_t i = 0; i < fields.size(); ++i)
            header += (i ? "\t" : "") + fields[i].name;
        std::fprintf(m_out, "%s\n", header.c_str());
        m_headerDone = true;
    }
    write(fields);
}

void Output::streamRecord(const std::string& kind, const std::vector<Field>& fields)
{
    std::vector<Field> all;
    all.reserve(fields.size() + 1);
    all.push_back(Field::string("event", kind));
    all.insert(all.end(), fields.begin(), fields.end());
    // insert(...).second is true only the first time a kind is seen. The '#' marks the line as a
    // header, and the kind's field names follow "event".
    if (!m_json && m_kindsSeen.insert(kind).second) {
        std::string header = "#event";
        for (const Field& f : fields)
            header += "\t" + f.name;
        std::fprintf(m_out, "%s\n", header.c_str());
    }
    write(all);
}

void Output::lines(const std::string& text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        // Splits on '\n'. A final line break yields no empty last line, because the loop stops
        // once start reaches the end.
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // Drops the '\r' of a CRLF ending: "a\r\nb\n" gives the lines "a" and "b".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (m_json)
            std::fprintf(m_out, "{\"line\":%s}\n", jsonQuote(line).c_str());
        else
            std::fprintf(m_out, "%s\n", line.c_str());
        start = end + 1;
    }
    std::fflush(m_out);
}

}  // namespace tarselctl
