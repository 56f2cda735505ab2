// One field row of the comparison window: the seven controls that stand for
// field i of both tables (attributes, type, key switch, name, exclude switch,
// target value, import value).
#pragma once

#include <array>
#include <string>

#include "data/values/Value.h"
#include "data/values/ValueText.h"
#include "ui/forms/CheckBox.h"
#include "ui/forms/Label.h"
#include "ui/forms/TextBox.h"

namespace feldwerk::forms {

// The text a value cell of a row shows: the value's text, two blanks for Null.
inline std::string CellText(const data::Value& v) {
    return v.IsNull() ? "  " : data::ToText(v);
}

struct FieldRow {
    explicit FieldRow(int i)
        : fldAttrib(Indexed("fldAttrib", i)),
          fldType(Indexed("fldType", i)),
          fldSchalter(Indexed("fldSchalter", i)),
          fldBez(Indexed("fldBez", i)),
          fldSchalter2(Indexed("fldSchalter2", i)),
          fldFeld(Indexed("fldFeld", i)),
          fldFeld2(Indexed("fldFeld2", i)) {}

    TextBox fldAttrib;
    TextBox fldType;
    CheckBox fldSchalter;  // key switch
    Label fldBez;
    CheckBox fldSchalter2;  // exclude switch
    TextBox fldFeld;        // target value
    TextBox fldFeld2;       // import value

    std::array<Control*, 7> Controls() {
        return {&fldAttrib, &fldType, &fldSchalter, &fldBez, &fldSchalter2, &fldFeld, &fldFeld2};
    }

  private:
    static std::string Indexed(const char* name, int i) {
        return std::string(name) + "(" + std::to_string(i) + ")";
    }
};

}  // namespace feldwerk::forms
