// The state a connection shares with the record sets opened on it: the
// engine, and the record sets to close when the connection closes.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "data/engine/Engine.h"

namespace feldwerk::data {

class Recordset;

struct ConnectionLink {
    std::unique_ptr<EngineConnection> engine;  // null once the connection closed
    std::vector<Recordset*> recordsets;        // not owned; each removes itself on close

    void Forget(Recordset* rs) { std::erase(recordsets, rs); }
};

}  // namespace feldwerk::data
