/*
 * Builds the one-line text that names a record: KeyText joins the fields and takes each value's
 * text from KeyValueText.
 */
#include "ui/forms/KeyText.h"

#include "app/TextDecoding.h"
#include "data/values/ValueText.h"

namespace feldwerk::forms {

std::string KeyValueText(const data::Value& value) {
    if (value.IsNull()) return "Null";
    const std::string text = app::EscapeControls(data::ToText(value));
    // Quotes keep the text "Null" apart from a real Null.
    return value.kind() == data::Value::Kind::Text ? "\"" + text + "\"" : text;
}

std::string KeyText(const KeyValues& key) {
    std::string text;
    for (std::size_t i = 0; i < key.size(); ++i) {
        text += (i == 0 ? " [" : ", [") + key[i].first + "] = " + KeyValueText(key[i].second);
    }
    return text;
}

}  // namespace feldwerk::forms
