// The number of the DataError a piece of code raises, 0 when it raises none.
#pragma once

#include "data/values/DataError.h"

namespace feldwerk::testing {

template <class F>
long ErrorOf(F&& f) {
    try {
        f();
    } catch (const data::DataError& e) {
        return e.Number();
    }
    return 0;
}

}  // namespace feldwerk::testing
