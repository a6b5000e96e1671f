// The default caller of the tests' boards, JOHN SMITH, whose screens door_texts.h writes out.
#pragma once

#include "board/bbs_fixture.h"

namespace tovran::testing {

// JOHN SMITH of Springfield, IL: ANSI, security 50/40, 57 calls and 1234 minutes since
// 01/02/93, last on 05/30/94, 3 files (120k) up, 9 (450k) down, credits -5, debits 17.
FixtureUser JohnSmith();

}  // namespace tovran::testing
