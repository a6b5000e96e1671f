// A board's answer to "may this caller see this area": its rule says yes or no, or the door
// cannot evaluate the rule in full (then the area is kept from him and named).
#pragma once

namespace tovran {

enum class AccessAnswer { allow, deny, cannotEvaluate };

}  // namespace tovran
