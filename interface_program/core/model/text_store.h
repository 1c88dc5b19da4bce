#pragma once
// The numbered-text store: every text the program shows is loaded by number.
//
// The store is a UTF-8 file shipped beside the executable and named after it
// (Vantor32.RES). Each line holds a number, "=" and the text exactly as shown;
// "\n", "\t" and "\\" in a text stand for a line break, a tab and a
// backslash; lines starting with "#" and blank lines are ignored. A line in
// any other shape is counted and skipped, so one damaged line costs one text,
// never the store.

#include <filesystem>
#include <string>
#include <unordered_map>

namespace vantor {

// A failure of the store, numbered like the errors users read to support.
struct TextError {
    int number = 0;
    std::string description;
};

inline constexpr int kErrorFileNotFound = 53;
inline constexpr int kErrorFileAccess = 75;
inline constexpr int kErrorTextNotFound = 326;

class TextStore {
public:
    // The store's file name for an executable base name: "Vantor32" → "Vantor32.RES".
    static std::string fileName(const std::string& baseName) { return baseName + ".RES"; }

    // Reads the whole store; on failure it stays empty and `error` says why
    // (kErrorFileNotFound when there is no such file).
    bool load(const std::filesystem::path& file, TextError& error);
    // Parses store text; used by load() and by tests.
    void parse(const std::string& content);

    bool isLoaded() const { return m_loaded; }
    const std::string* find(int number) const;
    std::size_t size() const { return m_texts.size(); }
    std::size_t malformedLines() const { return m_malformed; }

private:
    std::unordered_map<int, std::string> m_texts;
    std::size_t m_malformed = 0;
    bool m_loaded = false;
};

// The message that LoadText shows and logs when a text or picture cannot be
// loaded: "Please contact Calderan…", the error and the resource type.
std::string resourceFailureMessage(const TextError& error, const std::string& resourceType);

}  // namespace vantor
