// The driver methods behind the two call slots.
#pragma once

#include "component/orvane.h"

namespace orvane {

// CallAsProc: methods 1, 3, 4, 5, 6 and 10; false for every other number, and for fewer than
// the method's count of records in params, nothing changed.
bool CallDriverProc(COrvane& driver, long method, tVariant* params, long count);

// CallAsFunc: methods 0, 2, 6, 7, 9 and 11 to 20; false for every other number, and for fewer
// than the method's count of records in params, nothing changed.
bool CallDriverFunc(COrvane& driver, long method, tVariant* result, tVariant* params,
                    long count);

}  // namespace orvane
