// rawpack: a stand-in archiver for line tests. It packs files as they are behind a block that
// holds every byte value and the byte sequences a line layer could take for its own (telnet's
// commands, CR NUL, CR LF, runs of 255), so an archive that reaches the caller unchanged has
// crossed the line transparently.
//   rawpack [-s SIZE] ARCHIVE FILE...
// -s pads the archive with a fixed pseudo-random filler, rich in 255s, to SIZE bytes.
// Exit code 0, or 1 when a file cannot be read or the archive cannot be written.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string TrickyBlock() {
  std::string block;
  for (int round = 0; round < 2; ++round) {
    for (int b = 0; b < 256; ++b) block.push_back(static_cast<char>(b));
  }
  const unsigned char sequences[] = {
      255, 255, 255, 255,            // IAC IAC, twice
      255, 251, 1,                   // IAC WILL ECHO
      255, 253, 0,                   // IAC DO BINARY
      255, 254, 3,                   // IAC DONT SUPPRESS-GO-AHEAD
      255, 250, 24,  0,   255, 240,  // IAC SB TTYPE IS IAC SE
      255, 241, 255, 246, 255, 249,  // NOP, AYT, GA
      13,  0,   13,  10,  13,  13,  10, 0, 10, 13, 255,
  };
  block.append(reinterpret_cast<const char*>(sequences), sizeof sequences);
  return block;
}

bool Append(std::FILE* out, const char* path) {
  std::FILE* in = std::fopen(path, "rb");
  if (!in) return false;
  char buffer[8192];
  std::size_t n;
  bool ok = true;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    if (std::fwrite(buffer, 1, n, out) != n) ok = false;
  }
  std::fclose(in);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  long size = 0;
  int at = 1;
  if (at + 1 < argc && std::strcmp(argv[at], "-s") == 0) {
    size = std::atol(argv[at + 1]);
    at += 2;
  }
  if (at >= argc) {
    std::fprintf(stderr, "usage: rawpack [-s SIZE] ARCHIVE FILE...\n");
    return 1;
  }
  std::FILE* out = std::fopen(argv[at], "wb");
  if (!out) return 1;
  std::string block = TrickyBlock();
  bool ok = std::fwrite(block.data(), 1, block.size(), out) == block.size();
  for (int i = at + 1; i < argc; ++i) ok = Append(out, argv[i]) && ok;
  long written = std::ftell(out);
  std::uint32_t state = 12345;
  for (long i = written; i < size && ok; ++i) {
    state = state * 1103515245u + 12345u;
    unsigned value = (state >> 16) & 0xFF;
    // A quarter of the filler is 255: escapes everywhere, and split at every boundary.
    int byte = (value & 3) == 0 ? 255 : static_cast<int>(value);
    ok = std::fputc(byte, out) != EOF;
  }
  if (std::fclose(out) != 0) ok = false;
  return ok ? 0 : 1;
}
