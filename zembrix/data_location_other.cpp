/*
 * Leaves the choice of directory entirely to Qt's standard paths.
 */
#include <QStandardPaths>

#include "zembrix/data_location.h"

namespace zembrix {

QString perUserDataLocation() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

}  // namespace zembrix
