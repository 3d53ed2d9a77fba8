// The five documents as the host's equipment layer expects them, assembled here from
// their element tables and serialisation rules, independently of the component's text.
#pragma once

#include "component/wide.h"

namespace orvane::testing {

WideString ExpectedSettingsDocument();
WideString ExpectedDriverDescriptionDocument();
WideString ExpectedAdditionalActionsDocument();
WideString ExpectedKktDataDocument();
WideString ExpectedStatusDocument();

}  // namespace orvane::testing
