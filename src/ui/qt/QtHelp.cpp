/*
 * Hands the help file to the desktop as a local file URL and returns its answer.
 */
#include "ui/qt/QtHelp.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace feldwerk::qtview {

bool QtHelp::Open(const std::filesystem::path& file) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
}

}  // namespace feldwerk::qtview
