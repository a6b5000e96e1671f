// Telnet on the caller's line: commands taken out of what the client sends and answered, data
// escaped on the way out. Pure: bytes in, bytes out, no descriptors.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tovran {

namespace telnet {
constexpr std::uint8_t kSe = 240;
constexpr std::uint8_t kSb = 250;
constexpr std::uint8_t kWill = 251;
constexpr std::uint8_t kWont = 252;
constexpr std::uint8_t kDo = 253;
constexpr std::uint8_t kDont = 254;
constexpr std::uint8_t kIac = 255;

constexpr std::uint8_t kBinary = 0;
constexpr std::uint8_t kEcho = 1;
constexpr std::uint8_t kSuppressGoAhead = 3;
}  // namespace telnet

// One telnet connection as the server end sees it. Options are negotiated the way that cannot
// loop: a request for the state an option is already in gets no answer, and an answer to the
// door's own request is taken without answering back.
//
// The door agrees to send binary, to suppress go-ahead and to echo (it echoes what the caller
// types itself); it lets the client send binary and suppress go-ahead. Every other option is
// refused, either way.
class TelnetCodec {
 public:
  // Where one side of one option stands.
  enum class State : std::uint8_t { kNo, kYes, kWantNo, kWantYes };

  // The door's own requests, made once when the line opens: it will echo, suppress go-ahead
  // and send binary, and asks the client to suppress go-ahead and send binary.
  void Open(std::vector<std::uint8_t>& answers);

  // Takes count bytes the client sent. The data among them goes to data (never more bytes than
  // came in, so data may be in itself); what the door has to answer is appended to answers.
  // With foldNewlines, CR NUL and CR LF come out as a single CR. Returns the data count.
  std::size_t Receive(const std::uint8_t* in, std::size_t count, std::uint8_t* data,
                      std::vector<std::uint8_t>& answers, bool foldNewlines);

  // One data byte for the client, appended to out: IAC doubled; CR followed by NUL while the
  // client has refused binary from the door.
  void Encode(std::uint8_t byte, std::vector<std::uint8_t>& out) const;
  // The bytes Encode gives for one byte: 1 or 2.
  std::size_t EncodedSize(std::uint8_t byte) const;
  // Encode of count bytes at once into out, which has room for twice as many; returns the
  // bytes put there. A block of plain data is copied as it is.
  std::size_t EncodeBlock(const std::uint8_t* bytes, std::size_t count, std::uint8_t* out) const;
  // Of count bytes whose encoding took its first written bytes on the wire: how many were
  // sent whole, and in *partial whether the next one was sent only in part (its escape cut).
  std::size_t SentWhole(const std::uint8_t* bytes, std::size_t count, std::size_t written,
                        bool* partial) const;

  // The door's side of an option ("us") and the client's ("him").
  State Us(std::uint8_t option) const { return us_[option]; }
  State Him(std::uint8_t option) const { return him_[option]; }

  // Whether the client's data is binary: true unless it refused when asked. A client that
  // never answered the request is taken at its word from an earlier negotiation.
  bool ClientSendsBinary() const { return him_[telnet::kBinary] != State::kNo; }

 private:
  enum class Parse : std::uint8_t { kData, kCommand, kOption, kSub, kSubCommand };

  void Command(std::uint8_t verb, std::uint8_t option, std::vector<std::uint8_t>& answers);
  static void Send(std::vector<std::uint8_t>& answers, std::uint8_t verb, std::uint8_t option);

  std::array<State, 256> us_{};
  std::array<State, 256> him_{};
  Parse parse_ = Parse::kData;
  std::uint8_t verb_ = 0;
  bool afterCr_ = false;
};

}  // namespace tovran
