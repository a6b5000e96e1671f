// The default caller's users.dat record, written once for every board the tests build.
#include "support/default_caller.h"

namespace tovran::testing {

FixtureUser JohnSmith() {
  FixtureUser john;
  john.userName = "JOHN SMITH";
  john.secondName = "John Q. Smith";
  john.location = "Springfield, IL";
  john.SetAnsi(true);
  john.sl = 50;
  john.dsl = 40;
  john.calls = 57;
  john.birthDate = "03/10/60";
  john.firstOnDate = "01/02/93";
  john.lastOnDate = "05/30/94";
  john.minutesOnline = 1234;
  john.uploads = 3;
  john.kUploaded = 120;
  john.downloads = 9;
  john.kDownloaded = 450;
  john.credits = -5;
  john.debits = 17;
  return john;
}

}  // namespace tovran::testing
