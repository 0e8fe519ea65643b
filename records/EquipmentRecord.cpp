/*
 * Keeps a per-run file in a state folder naming the relay and MFC ports in use, under an exclusive
 * flock that lasts as long as its descriptor stays open. The file is opened and locked lazily on
 * the first Write, and each later Write rewrites the whole file. Remove deletes the file while it
 * is still locked, and the destructor only closes it, so the file stays behind unlocked.
 * UnclosedEquipment scans the folder for such files, skips those still locked through
 * LockedByItsProgram, and reads their key=value lines.
 */
#include "records/EquipmentRecord.h"

#include "records/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace gasmixer {

namespace fs = std::filesystem;

namespace {

constexpr const char* NamePrefix = "equipment ";

// Loops over partial writes and retries on EINTR. An error, or a write of 0 bytes, gives false.
bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

TEquipmentRecord::TEquipmentRecord(std::string folder, std::string fileName, std::string started)
    : folder_(std::move(folder)), path_((fs::path(folder_) / fileName).string()), started_(std::move(started))
{
}

TEquipmentRecord::~TEquipmentRecord()
{
    if (fd_ >= 0) ::close(fd_);
}

bool TEquipmentRecord::Write(const std::string& relayPort, const std::string& mfcPort)
{
    if (fd_ < 0) {
        std::error_code error;
        // A failure to create the folder is ignored here, and the open that follows reports it.
        fs::create_directories(folder_, error);
        // The file is opened without O_TRUNC, so its content is cleared only after the exclusive
        // lock is held. The lock waits for any holder and retries when a signal interrupts it.
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) return false;
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    const std::string text = "started=" + started_ + "\nrelay=" + relayPort + "\nmfc=" + mfcPort + "\n";
    // Truncating, seeking to 0, writing and then fsync leaves only the newest ports on disk, and
    // any failed step gives false.
    return ::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0 && WriteAll(fd_, text) && ::fsync(fd_) == 0;
}

void TEquipmentRecord::Remove()
{
    // The file is unlinked before it is closed, so the lock is still held while it goes and a scan
    // never finds it unlocked.
    if (fd_ < 0) return;
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

std::vector<OpenEquipment> UnclosedEquipment(const std::string& folder)
{
    std::vector<OpenEquipment> found;
    std::error_code error;
    // With the error_code overload, a missing or unreadable folder yields no entries instead of
    // throwing.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(NamePrefix) || entry.path().extension() != ".txt") continue;
        const std::string path = entry.path().string();
        if (LockedByItsProgram(path)) continue;
        OpenEquipment record{path, {}, {}, {}};
        std::ifstream file(path);
        // Unknown keys are ignored, and a key that appears twice keeps its last value.
        for (std::string line; std::getline(file, line);) {
            const auto field = [&](const char* key, std::string& into) {
                const std::string prefix = std::string(key) + "=";
                if (line.starts_with(prefix)) into = line.substr(prefix.size());
            };
            field("started", record.Started);
            field("relay", record.RelayPort);
            field("mfc", record.MfcPort);
        }
        // A record torn before its ports were written names no equipment.
        if (!record.RelayPort.empty() || !record.MfcPort.empty()) found.push_back(std::move(record));
    }
    return found;
}

std::string EquipmentRecordName(const std::string& startedStamp, long pid)
{
    // The name begins with NamePrefix and ends in ".txt", which is what UnclosedEquipment looks
    // for.
    return NamePrefix + startedStamp + " " + std::to_string(pid) + ".txt";
}

}  // namespace gasmixer
