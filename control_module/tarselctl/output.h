#pragma once
// tarselctl's output: records of named fields, written as tab-separated
// lines under a header line, or as JSON objects one per line (--json).
//
//   tab-separated:  name1<TAB>name2…      then  value1<TAB>value2…
//   JSON lines:     {"name1":value1,"name2":"text"}
//
// A header is written once before the first record of a table. Streams of
// mixed records (stream) write a header line beginning with '#' before the
// first record of each kind.

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarselctl {

struct Field {
    std::string name;
    std::string value;
    bool text = false;  // JSON: quoted string; otherwise a number (or null when empty)

    static Field number(std::string name, long long v) { return {std::move(name), std::to_string(v), false}; }
    static Field decimal(std::string name, double v, int digits);
    static Field string(std::string name, std::string v) { return {std::move(name), std::move(v), true}; }
    static Field none(std::string name) { return {std::move(name), {}, false}; }
};

class Output {
public:
    Output(std::FILE* out, bool json) : m_out(out), m_json(json) {}

    // One record of a table: the header goes out before the first one.
    void record(const std::vector<Field>& fields);
    // One record of a mixed stream, of kind `kind` (its first column).
    void streamRecord(const std::string& kind, const std::vector<Field>& fields);
    // Free text (the communication log): lines as they are, or one JSON
    // object {"line": …} per line.
    void lines(const std::string& text);

    static std::string jsonQuote(const std::string& s);
    static std::string plain(std::string value);

private:
    void write(const std::vector<Field>& fields);

    std::FILE* m_out;
    bool m_json;
    bool m_headerDone = false;
    std::set<std::string> m_kindsSeen;
};

}  // namespace tarselctl
