// Where a report run of the comparison window puts its findings: one call
// per differing field and per import record without a target record. The
// report file decides how each finding reads as a line.
#pragma once

#include <string>

#include "data/values/Value.h"

namespace feldwerk::report {

class ReportSink {
  public:
    virtual ~ReportSink() = default;
    // A differing field. satz: the import record number as the window shows
    // it; feldname: the field's name in the import table; adoType: its type
    // (205 is a long binary field); ziel and import: the two values, either
    // of which may be Null.
    virtual void Abweichung(const std::string& satz, const std::string& feldname, int adoType,
                            const data::Value& ziel, const data::Value& import) = 0;
    // An import record for which no target record matches.
    virtual void Fehlsatz(const std::string& satz) = 0;
};

}  // namespace feldwerk::report
