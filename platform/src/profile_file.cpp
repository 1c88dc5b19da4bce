/*
 * Reads and edits INI-style profile files. Reads go through a per-object cache, which refresh
 * rebuilds whenever the file's presence, mtime, size or inode changes. On each rebuild, lines
 * holding a NUL byte and lines under a damaged header are filtered out and recorded as damaged,
 * and the rest goes to SimpleIni. Edits bypass SimpleIni: edit splits the file into lines, changes
 * only the affected ones so comments and layout survive, and swaps in a temporary file by rename
 * while holding a lock on the directory. Reads and edits take m_mutex, and each edit drops the
 * cache so the next read reloads.
 */
#include "platform/profile_file.h"

#include <SimpleIni.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string_view trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    // Folds case byte by byte in ASCII, so an edit finds the same names that the case-insensitive
    // reader matches.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool readWholeFile(const fs::path& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// The line layout used to edit a file in place. Only what an edit needs to
// find is recognised here; reading values is SimpleIni's job.
struct Line {
    // Other covers comments, blank lines, headers without ']' and lines without '='; only Section
    // and Key lines carry a name.
    enum class Kind { Other, Section, Key } kind = Kind::Other;
    std::string text;  // without line end
    std::string name;  // section or key name, trimmed
};

std::vector<Line> splitLines(const std::string& text)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack a newline. A file ending in '\n' yields no extra empty line,
        // because the loop stops once start reaches the size; empty text yields no lines.
        std::string raw = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The '\r' of a CRLF ending is dropped, so names never end with it.
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        Line line;
        line.text = raw;
        const std::string_view t = trim(raw);
        if (!t.empty() && t.front() == '[') {
            const auto close = t.find(']');
            if (close != std::string_view::npos) {
                line.kind = Line::Kind::Section;
                // Text after ']' is ignored, so "[ Ports ] ; x" names the section Ports.
                line.name = std::string(trim(t.substr(1, close - 1)));
            }
        } else if (!t.empty() && t.front() != ';' && t.front() != '#') {
            const auto eq = t.find('=');
            if (eq != std::string_view::npos) {
                line.kind = Line::Kind::Key;
                line.name = std::string(trim(t.substr(0, eq)));
            }
        }
        lines.push_back(std::move(line));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// Which lines reading ignores: those holding a NUL byte, and the lines under
// a damaged section header until the next good one (their section is lost).
std::vector<bool> ignoredLines(const std::vector<Line>& lines)
{
    std::vector<bool> ignored(lines.size(), false);
    bool orphaned = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool damaged = lines[i].text.find('\0') != std::string::npos;
        const std::string_view t = trim(lines[i].text);
        const bool header = !t.empty() && t.front() == '[';
        // Each header resets the state: a clean header ends an orphaned run, and a damaged header
        // starts one.
        if (header)
            orphaned = damaged;
        // Blank lines under a damaged header stay. For example, with "[A<NUL>]", "x=1", "", "[B]",
        // the first two lines are ignored and the last two are kept.
        ignored[i] = damaged || (orphaned && !trim(lines[i].text).empty());
    }
    return ignored;
}

std::string printable(std::string text)
{
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            c = '?';
    return text;
}

bool validName(std::string_view s)
{
    // A name needs non-blank content and no line break, since a break would split the written line
    // in two.
    return !trim(s).empty() && s.find_first_of("\r\n") == std::string_view::npos;
}

// Serialises writers across processes; the file itself is replaced by rename,
// so the lock lives on its directory.
class DirLock {
public:
    explicit DirLock(const fs::path& dir)
    {
        m_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Blocks until the exclusive lock is held and retries when a signal interrupts. If the
        // directory cannot be opened, the edit proceeds unlocked. The destructor's close releases
        // the lock.
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) < 0 && errno == EINTR) {
            }
    }
    ~DirLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    DirLock(const DirLock&) = delete;
    DirLock& operator=(const DirLock&) = delete;

private:
    int m_fd = -1;
};

Status replaceFile(const fs::path& path, const std::string& text)
{
    // The temporary file lives in the target's directory so rename stays within one filesystem and
    // replaces the file in one step.
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::string tmpl = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
    // mkstemp rewrites the XXXXXX in tmpl with a unique suffix and creates the file with mode
    // 0600, so permissions are set explicitly below.
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return Status::fromErrno(errno, "cannot create a temporary file beside " + path.string());
    struct stat st {};
    // An existing file keeps its permission bits. A new one gets 0644 minus the umask, which is
    // read by setting it and then restoring it; for example, umask 022 gives 0644 and umask 077
    // gives 0600.
    if (::stat(path.c_str(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    else
        ::fchmod(fd, 0644 & ~[] { mode_t m = ::umask(0); ::umask(m); return m; }());
    std::size_t done = 0;
    // write may accept fewer bytes than asked for, so the loop resumes at done until all text is
    // written and retries after EINTR.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int err = errno;
            ::close(fd);
            ::unlink(tmpl.c_str());
            return Status::fromErrno(err, "cannot write " + path.string());
        }
        done += static_cast<std::size_t>(n);
    }
    // fsync puts the data on disk before the rename makes it visible, and close can still report a
    // deferred write error.
    if (::fsync(fd) < 0 || ::close(fd) < 0) {
        const int err = errno;
        ::unlink(tmpl.c_str());
        return Status::fromErrno(err, "cannot write " + path.string());
    }
    // On any failure the original file is left untouched and the temporary file is unlinked.
    if (::rename(tmpl.c_str(), path.c_str()) < 0) {
        const int err = errno;
        ::unlink(tmpl.c_str());
        return Status::fromErrno(err, "cannot replace " + path.string());
    }
    return Status::ok();
}

}  // namespace

// Reads an optional sign and decimal digits after leading whitespace, looking at no more than 32
// characters of the trimmed text. Trailing text is ignored, and text without a leading number
// gives 0; for example, " 42 baud" gives 42 and "x1" gives 0.
long leadingNumber(std::string_view text)
{
    text = trim(text);
    std::string buf(text.substr(0, 32));
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(buf.c_str(), &end, 10);
    return end == buf.c_str() ? 0 : v;
}

// A snapshot of the file as last loaded: the stat fields identify that version, ini holds the
// cleaned text, and damaged holds the lines left out.
struct ProfileFile::Cache {
    bool present = false;
    struct timespec mtime {};
    off_t size = 0;
    ino_t inode = 0;
    CSimpleIniA ini{false, true, false};  // case-insensitive, duplicate keys kept (first wins)
    std::vector<ProfileFile::DamagedLine> damaged;
};

ProfileFile::ProfileFile(fs::path path) : m_path(std::move(path)) {}
ProfileFile::~ProfileFile() = default;

bool ProfileFile::exists() const
{
    std::error_code ec;
    return fs::is_regular_file(m_path, ec);
}

void ProfileFile::refresh() const
{
    struct stat st {};
    const bool present = ::stat(m_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    // The cache is reused only when presence matches and, for a present file, the nanosecond
    // mtime, size and inode all match. A file replaced by rename gets a new inode, so another
    // process's edit is noticed even within one mtime tick.
    if (m_cache && m_cache->present == present &&
        (!present || (m_cache->mtime.tv_sec == st.st_mtim.tv_sec && m_cache->mtime.tv_nsec == st.st_mtim.tv_nsec &&
                      m_cache->size == st.st_size && m_cache->inode == st.st_ino)))
        return;
    auto cache = std::make_unique<Cache>();
    cache->ini.SetQuotes(true);
    cache->ini.SetMultiLine(false);
    std::string text;
    // A missing or unreadable file leaves an empty cache, so every lookup misses and callers get
    // their defaults.
    if (present && readWholeFile(m_path, text)) {
        cache->present = true;
        cache->mtime = st.st_mtim;
        cache->size = st.st_size;
        cache->inode = st.st_ino;
        // SimpleIni would stop at a NUL byte and hide everything after it.
        std::vector<Line> lines = splitLines(text);
        const std::vector<bool> ignored = ignoredLines(lines);
        std::string clean;
        clean.reserve(text.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (ignored[i])
                cache->damaged.push_back({static_cast<long>(i + 1), printable(lines[i].text)});
            else
                clean += lines[i].text;
            // The newline is added for ignored lines too, so the cleaned text keeps one line per
            // file line; damaged line numbers count from 1.
            clean += '\n';
        }
        cache->ini.LoadData(clean);
    }
    m_cache = std::move(cache);
}

std::optional<std::string> ProfileFile::read(std::string_view section, std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    refresh();
    // Names are trimmed the same way edit trims them before writing.
    const std::string s(trim(section)), k(trim(key));
    const char* v = m_cache->ini.GetValue(s.c_str(), k.c_str(), nullptr);
    if (!v)
        return std::nullopt;
    return std::string(v);
}

std::string ProfileFile::readString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    auto v = read(section, key);
    return v ? *v : std::string(defaultValue);
}

long ProfileFile::readInt(std::string_view section, std::string_view key, long defaultValue) const
{
    auto v = read(section, key);
    // A present value that is not numeric gives 0, not the default.
    return v ? leadingNumber(*v) : defaultValue;
}

std::vector<std::string> ProfileFile::sections() const
{
    std::lock_guard lock(m_mutex);
    refresh();
    CSimpleIniA::TNamesDepend names;
    m_cache->ini.GetAllSections(names);
    // Sorting by load order returns sections in file order.
    names.sort(CSimpleIniA::Entry::LoadOrder());
    std::vector<std::string> out;
    for (const auto& n : names)
        out.emplace_back(n.pItem);
    return out;
}

std::vector<std::pair<std::string, std::string>> ProfileFile::entries(std::string_view section) const
{
    std::lock_guard lock(m_mutex);
    refresh();
    const std::string s(trim(section));
    CSimpleIniA::TNamesDepend keys;
    m_cache->ini.GetAllKeys(s.c_str(), keys);
    keys.sort(CSimpleIniA::Entry::LoadOrder());
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& k : keys) {
        // Duplicate keys are kept, so a key can come back more than once. Only the first spelling
        // is listed, compared case-insensitively, with the value GetValue gives for it.
        const bool seen = std::any_of(out.begin(), out.end(), [&](const auto& e) { return equalsNoCase(e.first, k.pItem); });
        if (seen)
            continue;
        const char* v = m_cache->ini.GetValue(s.c_str(), k.pItem, "");
        out.emplace_back(k.pItem, v);
    }
    return out;
}

std::vector<ProfileFile::DamagedLine> ProfileFile::damagedLines() const
{
    std::lock_guard lock(m_mutex);
    refresh();
    return m_cache->damaged;
}

Status ProfileFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    return edit(section, key, value);
}

Status ProfileFile::removeKey(std::string_view section, std::string_view key)
{
    return edit(section, key, std::nullopt);
}

Status ProfileFile::removeSection(std::string_view section)
{
    // With neither key nor value, edit deletes the whole section.
    return edit(section, std::nullopt, std::nullopt);
}

Status ProfileFile::edit(std::string_view section, std::optional<std::string_view> key,
                         std::optional<std::string_view> value)
{
    // A ']' would end the header early on reading back, and a '=' in a key would move the point
    // where the line is split.
    if (!validName(section) || trim(section).find(']') != std::string_view::npos)
        return Status(ErrorCode::InvalidArgument, "invalid section name");
    if (key && (!validName(*key) || key->find('=') != std::string_view::npos))
        return Status(ErrorCode::InvalidArgument, "invalid key name");
    if (value && value->find_first_of("\r\n") != std::string_view::npos)
        return Status(ErrorCode::InvalidArgument, "a profile value cannot hold a line break");

    std::lock_guard lock(m_mutex);
    std::error_code ec;
    // A symlinked profile is edited at its target so the link survives the rename. If resolution
    // fails, the link path itself is replaced.
    fs::path target = fs::is_symlink(m_path, ec) ? fs::canonical(m_path, ec) : m_path;
    if (ec)
        target = m_path;
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // The lock is held from the read through the rename until return, so writers in different
    // processes cannot interleave and lose each other's changes.
    DirLock dirLock(dir);

    std::string text;
    const bool present = readWholeFile(target, text);
    // Any CRLF in the file makes every line of the output CRLF.
    const std::string eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::vector<Line> lines = splitLines(text);
    // What reading ignores becomes a comment, so that the edit below is what
    // counts when the file is read again.
    bool repaired = false;
    const std::vector<bool> ignored = ignoredLines(lines);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (ignored[i]) {
            lines[i] = Line{Line::Kind::Other, "; damaged, ignored: " + printable(lines[i].text), {}};
            repaired = true;
        }
    const std::string_view sec = trim(section);

    // The first section of that name, and where it ends.
    std::size_t head = lines.size();
    // Only the first header with that name is edited.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == Line::Kind::Section && equalsNoCase(lines[i].name, sec)) {
            head = i;
            break;
        }
    // end is the next header or the end of the file; for a missing section, head and end both
    // equal lines.size().
    std::size_t end = lines.size();
    if (head < lines.size())
        for (std::size_t i = head + 1; i < lines.size(); ++i)
            if (lines[i].kind == Line::Kind::Section) {
                end = i;
                break;
            }

    bool changed = repaired;
    if (!key) {
        if (head < lines.size()) {
            // Comments and blank lines just above the next section describe that section: keep them.
            std::size_t cut = end;
            // Trailing comment and blank lines are kept only when another section follows; a last
            // section is removed through the end of the file. For example, with [A], x=1, ;about
            // B, [B], the cut stops at ";about B" and two lines are erased.
            if (end < lines.size())
                while (cut > head + 1 && lines[cut - 1].kind == Line::Kind::Other)
                    --cut;
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(head),
                        lines.begin() + static_cast<std::ptrdiff_t>(cut));
            changed = true;
        }
    } else {
        const std::string_view k = trim(*key);
        std::size_t found = lines.size();
        // lastKey starts at the header, so a new key in a section with no keys goes right below
        // the header.
        std::size_t lastKey = head;
        // The head < size test leaves the loop empty when the section is missing.
        for (std::size_t i = head + 1; head < lines.size() && i < end; ++i)
            if (lines[i].kind == Line::Kind::Key) {
                lastKey = i;
                // The first match wins, as in reading.
                if (found == lines.size() && equalsNoCase(lines[i].name, k))
                    found = i;
            }
        if (!value) {
            if (found < lines.size()) {
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(found));
                changed = true;
            }
        } else if (found < lines.size()) {
            // Keep the key's spelling and the spacing around '='.
            std::string& t = lines[found].text;
            // A Key line always contains '=', so find succeeds. For example, "Port = 3" set to 5
            // becomes "Port = 5", and anything after the old value, such as a trailing comment, is
            // dropped.
            std::size_t pos = t.find('=') + 1;
            while (pos < t.size() && (t[pos] == ' ' || t[pos] == '\t'))
                ++pos;
            t = t.substr(0, pos) + std::string(*value);
            changed = true;
        } else {
            Line line;
            line.kind = Line::Kind::Key;
            line.name = std::string(k);
            line.text = std::string(k) + "=" + std::string(*value);
            // A missing section is appended at the end of the file, preceded by a blank line
            // unless the file already ends with one.
            if (head == lines.size()) {
                if (!lines.empty() && !trim(lines.back().text).empty())
                    lines.push_back(Line{});
                Line header;
                header.kind = Line::Kind::Section;
                header.name = std::string(sec);
                header.text = "[" + std::string(sec) + "]";
                lines.push_back(std::move(header));
                lines.push_back(std::move(line));
            } else {
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastKey + 1), std::move(line));
            }
            changed = true;
        }
    }
    // Removing an absent key or section with nothing to repair writes nothing and leaves the
    // file's mtime unchanged.
    if (!changed)
        return Status::ok();

    std::string out;
    for (const auto& l : lines)
        out += l.text + eol;
    // A file that did not end with a line break keeps not ending with one.
    if (present && !text.empty() && text.back() != '\n' && !out.empty())
        out.resize(out.size() - eol.size());
    Status st = replaceFile(target, out);
    // The cache is dropped even on failure, so the next read stats and reloads the file.
    m_cache.reset();
    return st;
}

}  // namespace platform
