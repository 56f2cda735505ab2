/*
 * Passes on the ODBC layer's list unchanged, in the same order.
 */
#include "data/ado/DataSources.h"

#include "data/odbc/OdbcEngine.h"

namespace feldwerk::data {

std::vector<std::string> DataSourceNames() {
    return OdbcDataSourceNames();
}

}  // namespace feldwerk::data
