/*
 * Keeps a text view's contents newest first under a size cap, builds a saved file's header, and
 * writes a file holding the shown text and then each later line; start must come before append,
 * and any failed write closes the file.
 */
#include "demo_views/text_output.h"

#include <cerrno>
#include <cstring>

namespace demo_views {

void TextOutput::prepend(std::string_view line)
{
    // Prepending leaves the oldest text at the end, so the cut keeps the newest kTextKeep
    // characters, and it happens only once the size passes kTextLimit.
    m_text.insert(0, line);
    if (m_text.size() > kTextLimit)
        m_text.resize(kTextKeep);
}

std::string SaveHeader(const std::tm& now)
{
    char when[96];
    // tm_mon counts from 0 and tm_year from 1900, so a 2026 date prints its year as 26.
    std::snprintf(when, sizeof when, "File saved on: %d/%d/%02d  at  %02d:%02d:%02d", now.tm_mon + 1, now.tm_mday,
                  (now.tm_year + 1900) % 100, now.tm_hour, now.tm_min, now.tm_sec);
    return std::string("Kessom's Tarsel compass output data\r\n") + when + "\r\n\r\n";
}

bool SavedFile::write(std::string_view text, std::string& error)
{
    // The flush puts each line on disk at once.
    if (std::fwrite(text.data(), 1, text.size(), m_file) != text.size() || std::fflush(m_file) != 0) {
        error = std::strerror(errno);
        close();
        return false;
    }
    return true;
}

bool SavedFile::start(const std::string& path, std::string_view shown, const std::tm& now, std::string& error)
{
    close();
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file) {
        error = std::strerror(errno);
        return false;
    }
    m_path = path;
    return write(SaveHeader(now), error) && write(shown, error) && write("\r\n", error);
}

bool SavedFile::append(std::string_view line, std::string& error)
{
    return m_file && write(line, error);
}

void SavedFile::close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

}  // namespace demo_views
