/*
 * Answers each request for an Access database with a DataError, without looking at the request.
 */
#include "data/JetEngine.h"

#include "data/DataError.h"

namespace feldwerk::data {

std::unique_ptr<EngineConnection> OpenJetDatabase(const OpenRequest&) {
    throw DataError(errc::kNotADatabase,
                    "Access-Dateien werden noch nicht gelesen / Access files cannot be read yet");
}

}  // namespace feldwerk::data
