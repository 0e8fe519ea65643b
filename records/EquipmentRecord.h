#pragma once

#include <string>
#include <vector>

namespace gasmixer {

// The equipment a run has validated, as the state folder keeps it while the
// program runs: locked as long as the program lives, removed by a close that
// confirmed the mixer safe. One found unlocked belongs to a run that ended
// without closing the mixer (a crash, a kill, a power cut): its valves and
// flows may still be on.
struct OpenEquipment {
    std::string Path;
    std::string Started;  // "yyyy-mm-dd hh:mm"
    std::string RelayPort;
    std::string MfcPort;
};

class TEquipmentRecord {
public:
    // Nothing is written until the first Write.
    TEquipmentRecord(std::string folder, std::string fileName, std::string started);
    // Unlocks the record and leaves it, for the next start to find.
    ~TEquipmentRecord();
    TEquipmentRecord(const TEquipmentRecord&) = delete;
    TEquipmentRecord& operator=(const TEquipmentRecord&) = delete;

    // The ports now in use; false when the record could not be written.
    bool Write(const std::string& relayPort, const std::string& mfcPort);
    // The close left the mixer safe: no record stays.
    void Remove();

private:
    std::string folder_;
    std::string path_;
    std::string started_;
    int fd_ = -1;
};

// The records of runs that ended without closing their mixer.
std::vector<OpenEquipment> UnclosedEquipment(const std::string& folder);
// "equipment 2026-12-11 09_30_00 1234.txt"
std::string EquipmentRecordName(const std::string& startedStamp, long pid);

}  // namespace gasmixer
