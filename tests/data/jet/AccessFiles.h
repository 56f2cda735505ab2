// The Access files made by Access that the jet tests read: the three samples
// and the files of real/, all read in place and never written.
#pragma once

#include <array>
#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>

namespace feldwerk::data::jet::testing {

// Entries are relative to the folder that AccessFile searches, with forward slashes and the
// extension. The array takes its size from the list, so a new file needs just a new line. CaseName
// drops the folders, so file names must differ across the whole list and not merely within one
// folder if the test names are to stay unique; the version suffix does this for files such as
// testV2000.mdb and testV2003.mdb.
inline constexpr std::array kAccessFiles = {
    "ASampleDatabase.accdb",
    "DateTestDatabase.mdb",
    "nwind.mdb",
    "real/V1997/compIndexTestV1997.mdb",
    "real/V1997/delColTestV1997.mdb",
    "real/V1997/delTestV1997.mdb",
    "real/V1997/indexTestV1997.mdb",
    "real/V1997/overflowTestV1997.mdb",
    "real/V1997/queryTestV1997.mdb",
    "real/V1997/test2V1997.mdb",
    "real/V1997/testIndexCodesV1997.mdb",
    "real/V1997/testV1997.mdb",
    "real/V2000/bigIndexTestV2000.mdb",
    "real/V2000/compIndexTestV2000.mdb",
    "real/V2000/delColTestV2000.mdb",
    "real/V2000/delTestV2000.mdb",
    "real/V2000/fixedNumericTestV2000.mdb",
    "real/V2000/fixedTextTestV2000.mdb",
    "real/V2000/indexCursorTestV2000.mdb",
    "real/V2000/indexTestV2000.mdb",
    "real/V2000/overflowTestV2000.mdb",
    "real/V2000/queryTestV2000.mdb",
    "real/V2000/test2V2000.mdb",
    "real/V2000/testIndexPropertiesV2000.mdb",
    "real/V2000/testPromotionV2000.mdb",
    "real/V2000/testRefGlobalV2000.mdb",
    "real/V2000/testV2000.mdb",
    "real/V2003/bigIndexTestV2003.mdb",
    "real/V2003/compIndexTestV2003.mdb",
    "real/V2003/delColTestV2003.mdb",
    "real/V2003/delTestV2003.mdb",
    "real/V2003/fixedNumericTestV2003.mdb",
    "real/V2003/fixedTextTestV2003.mdb",
    "real/V2003/indexCursorTestV2003.mdb",
    "real/V2003/indexTestV2003.mdb",
    "real/V2003/overflowTestV2003.mdb",
    "real/V2003/queryTestV2003.mdb",
    "real/V2003/test2V2003.mdb",
    "real/V2003/testIndexPropertiesV2003.mdb",
    "real/V2003/testPromotionV2003.mdb",
    "real/V2003/testUnicodeCompV2003.mdb",
    "real/V2003/testV2003.mdb",
    "real/V2007/bigIndexTestV2007.accdb",
    "real/V2007/compIndexTestV2007.accdb",
    "real/V2007/complexDataTestV2007.accdb",
    "real/V2007/delColTestV2007.accdb",
    "real/V2007/delTestV2007.accdb",
    "real/V2007/fixedNumericTestV2007.accdb",
    "real/V2007/fixedTextTestV2007.accdb",
    "real/V2007/indexCursorTestV2007.accdb",
    "real/V2007/indexTestV2007.accdb",
    "real/V2007/linkerTestV2007.accdb",
    "real/V2007/odbcLinkerTestV2007.accdb",
    "real/V2007/oldDatesV2007.accdb",
    "real/V2007/overflowTestV2007.accdb",
    "real/V2007/queryTestV2007.accdb",
    "real/V2007/test2V2007.accdb",
    "real/V2007/testIndexPropertiesV2007.accdb",
    "real/V2007/testPromotionV2007.accdb",
    "real/V2007/testV2007.accdb",
    "real/V2007/unsupportedFieldsTestV2007.accdb",
    "real/V2010/bigIndexTestV2010.accdb",
    "real/V2010/binIdxTestV2010.accdb",
    "real/V2010/calcFieldTestV2010.accdb",
    "real/V2010/compIndexTestV2010.accdb",
    "real/V2010/complexDataTestV2010.accdb",
    "real/V2010/delColTestV2010.accdb",
    "real/V2010/delTestV2010.accdb",
    "real/V2010/fixedNumericTestV2010.accdb",
    "real/V2010/fixedTextTestV2010.accdb",
    "real/V2010/indexCursorTestV2010.accdb",
    "real/V2010/indexTestV2010.accdb",
    "real/V2010/overflowTestV2010.accdb",
    "real/V2010/queryTestV2010.accdb",
    "real/V2010/test2V2010.accdb",
    "real/V2010/testEmoticonsV2010.accdb",
    "real/V2010/testIndexPropertiesV2010.accdb",
    "real/V2010/testPromotionV2010.accdb",
    "real/V2010/testV2010.accdb",
    "real/V2019/extDateTestV2019.accdb",
    "real/misc/adox_jet4.mdb",
    "real/misc/linkeeTest.accdb",
    "real/templates/empty.mdb",
    "real/templates/empty2003.mdb",
    "real/templates/empty2007.accdb",
    "real/templates/empty2010.accdb",
    "real/templates/empty2016.accdb",
    "real/templates/empty2019.accdb",
    "real/templates/emptyJet4.mdb",
};

// The path of a file of the list, "" when the shared data are absent.
inline std::string AccessFile(std::string_view name) {
    // FELDWERK_SHARED_DATA must be defined before this header is compiled. The name is appended
    // below its access folder, so "nwind.mdb" becomes access/nwind.mdb there. An absolute name
    // would replace the whole prefix, which is why the list holds relative ones.
    const auto path = std::filesystem::path(FELDWERK_SHARED_DATA) / "access" / name;
    // Selects the overload that reports errors through ec instead of throwing. A folder that is
    // missing or cannot be read then ends in the same empty result as a missing file, and a test
    // can skip rather than fail with an exception.
    std::error_code ec;
    // A directory of that name counts as absent too. The empty string covers every reason alike,
    // so a misspelled entry looks to the caller just like absent data.
    return std::filesystem::is_regular_file(path, ec) ? path.string() : std::string();
}

// The file name of a path, for test names: "real/V2000/testV2000.mdb" -> "testV2000_mdb".
inline std::string CaseName(std::string_view name) {
    // Takes a copy that can be edited in place; the name passed in is a view and stays untouched.
    std::string out(std::filesystem::path(name).filename().string());
    for (auto& c : out) {
        // GoogleTest accepts only letters, digits and underscores in parameter names, so the dot
        // before the extension has to go. The extension itself stays, which keeps x.mdb and
        // x.accdb apart as x_mdb and x_accdb. Names that differ only in punctuation would fall
        // together: a-b.mdb and a_b.mdb both give a_b_mdb. The cast is needed because isalnum is
        // undefined for negative values, which a plain char can hold for bytes above 127.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return out;
}

}  // namespace feldwerk::data::jet::testing
