#pragma once
// The numbered-text store: every text the program shows is loaded by number
// from Vantor32.RES beside the executable (the format is platform::TextTable's).
// This layer adds what the program tells its users when the store fails: the
// error numbers they read to support.

#include <filesystem>
#include <string>

#include "platform/text_table.h"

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
    void parse(const std::string& content) { m_table.parse(content); }

    bool isLoaded() const { return m_table.isLoaded(); }
    const std::string* find(int number) const { return m_table.find(number); }
    std::size_t size() const { return m_table.size(); }
    std::size_t malformedLines() const { return m_table.malformedLines(); }

private:
    platform::TextTable m_table;
};

// The message that LoadText shows and logs when a text or picture cannot be
// loaded: "Please contact Calderan…", the error and the resource type.
std::string resourceFailureMessage(const TextError& error, const std::string& resourceType);

}  // namespace vantor
