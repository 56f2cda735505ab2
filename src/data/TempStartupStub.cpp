// Temporary stand-in for the data layer's version text until the connection
// implementation lands; removed then.
#include <string>

#include "data/Connection.h"

namespace feldwerk::data {

std::string DataLayerVersion() {
    return "2.8";
}

}  // namespace feldwerk::data
