/*
 * Lists the run journals in a folder, reads them, appends their saved or declined marks and picks
 * which to delete. ListJournals gathers each journal's path, age, size, lock state, row count and
 * unsaved state, newest first. JournalsToRemove takes that list and names the files to delete,
 * each with a reason. MarkJournalSaved and MarkJournalDeclined go through AppendJournalLine, which
 * trims a torn last row before it writes and syncs the new line.
 */
#include "records/JournalFolder.h"

#include "records/FileLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace gasmixer {

namespace {

namespace fs = std::filesystem;

// Removal limits: any unlocked journal past the age goes, and saved journals go, oldest first,
// while the folder's journals together pass the byte total.
constexpr double MaxAgeDays = 30.0;
constexpr std::uintmax_t MaxTotalBytes = 1'000'000'000;

// Captures the date, hour and minute for JournalRunStart; the seconds and the trailing number must
// be present for a match but are not captured.
const std::regex JournalName(R"(journal (\d{4}-\d{2}-\d{2}) (\d{2})_(\d{2})_\d{2} \d+\.csv)");

double DaysSince(fs::file_time_type time)
{
    // A duration with a period of 86400 seconds counts days as a double; for example, 129600 s
    // gives 1.5.
    return std::chrono::duration<double, std::ratio<86400>>(fs::file_time_type::clock::now() - time).count();
}

// Adds one line, after cutting off a row a crash tore.
bool AppendJournalLine(const std::string& path, const std::string& line)
{
    // No O_CREAT is passed, so a journal that does not exist fails here instead of being made
    // anew.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    // A crash may have torn the last row: those bytes were never a row, and
    // the line must not join them.
    const off_t size = ::lseek(fd, 0, SEEK_END);
    // Only the last 64 KiB is searched for the final row break.
    const off_t tail = std::min<off_t>(size, 64 * 1024);
    std::string last(static_cast<std::size_t>(tail), '\0');
    // An empty file reads zero bytes, which matches tail, and the size > 0 test below skips any
    // cut; a failed lseek or short read leaves ok false, so nothing is cut or written.
    bool ok = size >= 0 && ::pread(fd, last.data(), last.size(), size - tail) == tail;
    if (ok && !last.ends_with("\r\n") && size > 0) {
        const std::size_t end = last.rfind("\r\n");
        // The cut keeps everything up to and including the last "\r\n". For example, in a 100-byte
        // file whose last break sits at bytes 95 and 96, end is 95, whole is 97 and the three
        // trailing bytes go. With no break in the tail, the whole tail is cut.
        const off_t whole = end == std::string::npos ? size - tail : size - tail + static_cast<off_t>(end) + 2;
        ok = ::ftruncate(fd, whole) == 0;
    }
    // The line is written in one call and flushed with fdatasync, so true means the bytes reached
    // the disk.
    ok = ok && ::lseek(fd, 0, SEEK_END) >= 0 &&
         ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fdatasync(fd) == 0;
    // close runs even after a failure, and its result joins ok.
    return ::close(fd) == 0 && ok;
}

}  // namespace

// Reads in binary so the "\r\n" row breaks reach the parser unchanged; a bad stream marks a read
// error, as opposed to the normal end of the file.
std::optional<JournalContent> ReadJournal(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    if (in.bad()) return std::nullopt;
    return ReadJournalText(bytes);
}

std::optional<RecoveredTable> RecoverTable(const std::string& journalPath)
{
    const std::optional<JournalContent> journal = ReadJournal(journalPath);
    if (!journal) return std::nullopt;
    return RecoveredTable{RecoveredTableFile(*journal), static_cast<int>(journal->Rows.size())};
}

// A folder that cannot be opened gives an empty list. Entries that are not regular files or whose
// names do not match are skipped. A journal that cannot be read keeps the Rows and Unsaved values
// that JournalFile starts with.
std::vector<JournalFile> ListJournals(const std::string& folder)
{
    std::vector<JournalFile> journals;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(error) || !std::regex_match(name, JournalName)) continue;
        JournalFile journal;
        journal.Path = entry.path().string();
        journal.Name = name;
        journal.AgeDays = DaysSince(entry.last_write_time(error));
        journal.Bytes = entry.file_size(error);
        journal.InUse = LockedByItsProgram(journal.Path);
        if (const std::optional<JournalContent> content = ReadJournal(journal.Path)) {
            journal.Rows = static_cast<int>(content->Rows.size());
            journal.Unsaved = content->Unsaved();
        }
        journals.push_back(std::move(journal));
    }
    // The name starts with the run's start time.
    std::sort(journals.begin(), journals.end(),
              [](const JournalFile& a, const JournalFile& b) { return a.Name > b.Name; });
    // The fixed-width date and time make the name order descending by time, so the newest run
    // comes first.
    return journals;
}

// A name that does not match is returned as it stands; otherwise the result is the date, a space,
// then hour:minute.
std::string JournalRunStart(const std::string& name)
{
    std::smatch match;
    if (!std::regex_match(name, match, JournalName)) return name;
    return match[1].str() + " " + match[2].str() + ":" + match[3].str();
}

bool MarkJournalSaved(const std::string& path, int rows) { return AppendJournalLine(path, JournalSavedLine(rows)); }

bool MarkJournalDeclined(const std::string& path) { return AppendJournalLine(path, JournalDeclinedLine()); }

// Sorts oldest first. The total counts every journal, locked ones included, but a locked journal
// is never picked. An old journal goes even if it is unsaved; the size rule takes only saved
// journals, until the total is at or under the limit. For example, three saved 600 MB journals
// aged 5, 3 and 1 days give 1800 MB: the 5-day one goes (1200 MB left), then the 3-day one (600 MB
// left), and the loop stops there.
std::vector<JournalRemoval> JournalsToRemove(std::vector<JournalFile> journals)
{
    std::sort(journals.begin(), journals.end(),
              [](const JournalFile& a, const JournalFile& b) { return a.AgeDays > b.AgeDays; });
    std::uintmax_t total = 0;
    for (const JournalFile& journal : journals) total += journal.Bytes;
    std::vector<JournalRemoval> removals;
    for (const JournalFile& journal : journals) {
        if (journal.InUse) continue;
        const char* why = nullptr;
        if (journal.AgeDays > MaxAgeDays) {
            why = "older than 30 days";
        } else if (total > MaxTotalBytes && !journal.Unsaved) {
            why = "the journals exceed 1 GB";
        }
        if (!why) continue;
        removals.push_back({journal.Path, why});
        // Each removal, for either reason, counts toward bringing the total under the limit.
        total -= journal.Bytes;
    }
    return removals;
}

}  // namespace gasmixer
