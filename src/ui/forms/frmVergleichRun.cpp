// The comparison run, the update of a target record, the key check and the
// insertion of a missing record. Not built yet: each does nothing.
#include "ui/forms/frmVergleich.h"

namespace feldwerk::forms {

void frmVergleich::Vergleich_Start_Click() {}

void frmVergleich::cmdTransfer_Click() {}

void frmVergleich::Plausipruefung() {}

void frmVergleich::neudatensatz() {}

}  // namespace feldwerk::forms
