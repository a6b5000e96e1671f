// child_probe: a child program for tests of the child runner. It reports how it was started
// (its working directory and every argument, one per line) and ends as it is told.
//   child_probe [--out FILE] [--echo] [--exit N] [--signal N] [--make K] [--modes]
//               [--ignore N] [--hang] [--lines N] [ARGUMENT...]
// --out writes the report to FILE instead of standard output; --echo copies one line of
// standard input to standard output as "echo=<line>"; --exit ends with code N; --signal ends
// by signal N; --make writes "made by child_probe\n" to the file named by the K-th argument
// from the end (1 is the last), as an archiver makes its archive; --modes turns echo and
// line editing off on its standard input, as "stty -echo -icanon" does; --ignore ignores
// signal N; --hang then waits until a signal ends it; --lines prints "line 1" to "line N" on
// standard output after the report. Every argument, options included, appears in the report
// as "arg=<argument>"; written to a file, its last line is "pid=<pid>".
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  const char* out = nullptr;
  bool echo = false;
  int exitCode = 0;
  int signalNumber = 0;
  int make = 0;
  bool modes = false;
  bool hang = false;
  int lines = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[i + 1];
    if (std::strcmp(argv[i], "--echo") == 0) echo = true;
    if (std::strcmp(argv[i], "--exit") == 0 && i + 1 < argc) exitCode = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--signal") == 0 && i + 1 < argc)
      signalNumber = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--make") == 0 && i + 1 < argc) make = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--modes") == 0) modes = true;
    if (std::strcmp(argv[i], "--hang") == 0) hang = true;
    if (std::strcmp(argv[i], "--lines") == 0 && i + 1 < argc) lines = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--ignore") == 0 && i + 1 < argc)
      std::signal(std::atoi(argv[i + 1]), SIG_IGN);
  }
  std::string report;
  char cwd[4096];
  report += "cwd=";
  report += getcwd(cwd, sizeof cwd) ? cwd : "?";
  report += "\n";
  for (int i = 1; i < argc; ++i) {
    report += "arg=";
    report += argv[i];
    report += "\n";
  }
  if (out) report += "pid=" + std::to_string(::getpid()) + "\n";
  FILE* file = out ? std::fopen(out, "wb") : stdout;
  if (!file) return 99;
  std::fputs(report.c_str(), file);
  if (file != stdout) std::fclose(file);
  for (int i = 1; i <= lines; ++i) std::printf("line %d\n", i);
  if (make >= 1 && make < argc) {
    FILE* made = std::fopen(argv[argc - make], "wb");
    if (!made) return 98;
    std::fputs("made by child_probe\n", made);
    std::fclose(made);
  }
  if (echo) {
    std::string line;
    int c;
    while ((c = std::getchar()) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    std::printf("echo=%s\n", line.c_str());
  }
  if (modes) {
    termios t{};
    if (::tcgetattr(0, &t) == 0) {
      t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
      ::tcsetattr(0, TCSANOW, &t);
    }
  }
  std::fflush(stdout);
  if (hang) {
    for (;;) ::pause();
  }
  if (signalNumber != 0) {
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
  }
  return exitCode;
}
