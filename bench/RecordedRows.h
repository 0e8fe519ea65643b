#pragma once

#include <string>

namespace gasmixer::bench {

// The stored rows a file holds, Reset marks left out; -1 when it cannot be
// read or has no table.
int SavedTableRows(const std::string& path);
// The same from a record journal, each row as last written.
int JournalRows(const std::string& path);

}  // namespace gasmixer::bench
