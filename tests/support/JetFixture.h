// Access files for the jet tests: paths of the shared samples, and copies of
// them in a temporary folder that the tests damage or protect with a
// password. The samples themselves are never written.
#pragma once

#include "TempFolder.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace feldwerk::data::testing {

// The path of a shared sample ("nwind.mdb", ...); "" when it is absent.
std::string JetSample(std::string_view name);

// A temporary folder, removed with everything in it when the object ends.
class JetScratch {
  public:
    JetScratch();
    ~JetScratch();
    JetScratch(const JetScratch&) = delete;
    JetScratch& operator=(const JetScratch&) = delete;

    // Copies a sample file into the folder as name; returns the copy's path.
    std::string Copy(const std::string& sample, const std::string& name) const;
    // Writes bytes as a file of the folder; returns its path.
    std::string Write(const std::string& name, const std::vector<char>& bytes) const;

  private:
    feldwerk::testing::TempFolder dir_;
};

// The bytes of a file.
std::vector<char> ReadAll(const std::string& path);

// Writes a database password (at most 20 characters) into the header of a
// Jet 3 or Jet 4 file that has none, as Access keeps it: Jet 3 in
// Windows-1252, Jet 4 in UCS-2. The header's mask stays as it is, so the
// masked bytes of "no password" are the plain key stream.
void WriteJetPassword(const std::string& path, std::string_view utf8Password);

// Gives an ACE file a non-zero page encoding key, the mark of an encrypted file.
void MarkEncrypted(const std::string& path);

// Fills the which-th data page of the catalogue table (counted from 0) with
// noise after its row count, so that libmdb skips the rows it cannot decode
// there and still opens the file.
void DamageCatalogueRows(const std::string& path, std::size_t which);

}  // namespace feldwerk::data::testing
