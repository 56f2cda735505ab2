#include "ui/forms/Help.h"

#include <string>
#include <system_error>

#include "app/MessageStyle.h"

namespace feldwerk::forms {

void ShowHelpFile(Help& help, app::Dialogs& dialogs, const std::filesystem::path& file,
                  std::string_view title) {
    // A viewer started on a missing file would fail where nobody sees it.
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec) && help.Open(file)) return;
    const std::string name = file.string();
    dialogs.MsgBox(
        "Die Hilfe kann nicht angezeigt werden: " + name + "\rThe help cannot be shown: " + name,
        app::kExclamation, title);
}

}  // namespace feldwerk::forms
