/*
 * Loads the numbered-text table and turns a failed load into a numbered TextError. A missing file
 * becomes error 53, and any other failure becomes error 75 with the table's detail. Also builds
 * the support message shown when a resource cannot be loaded.
 */
#include "core/texts/text_store.h"

namespace vantor {

bool TextStore::load(const std::filesystem::path& file, TextError& error)
{
    std::string detail;
    switch (m_table.load(file, &detail)) {
    case platform::TextTable::LoadError::None:
        return true;
    case platform::TextTable::LoadError::Missing:
        error = {kErrorFileNotFound, "File not found"};
        return false;
    case platform::TextTable::LoadError::Unreadable:
        break;
    }
    // Unreadable breaks out of the switch to reach here, and detail holds whatever the table wrote
    // about the failure.
    error = {kErrorFileAccess, "Path/File access error (" + detail + ")"};
    return false;
}

std::string resourceFailureMessage(const TextError& error, const std::string& resourceType)
{
    return "Please contact Calderan with this information:\n\nError " + std::to_string(error.number) + ":\t\t" +
           error.description + "\nResource Type:\t" + resourceType;
}

}  // namespace vantor
