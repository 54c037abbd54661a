#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace services {

// One scripted misbehaviour of a local service, for the next call it matches.
struct Fault {
  enum class Kind {
    // The service's declared error (`KeltoError`, `ServiceError`) with `code` and `message`.
    DeclaredError,
    // A reply of message type Exception carrying an application exception with `message`.
    ExceptionReply,
    // A result struct with neither the value nor the error.
    NoResult,
    // The normal answer under another sequence id.
    WrongSequenceId,
    // The normal answer with an unknown field (id 20) and a known id of the wrong type in its result.
    ExtraFields,
    // An HTTP error status (`httpStatus`) with no body, and a "B3" header per entry of `b3`.
    HttpStatus,
    // The normal answer, once the test releases slow answers (or the service stops, or `delay` passes).
    Slow,
    // Like `Slow`, but the call takes effect at once: only its answer waits.
    LateAnswer,
    // The connection is closed without an answer.
    DropConnection,
    // The first half of the normal answer, as a complete HTTP body.
    TruncatedBody,
    // The HTTP headers promise the whole answer; half of it comes, then the connection closes.
    BrokenBody,
  };

  Kind kind = Kind::DeclaredError;
  // The call it applies to ("login"), or every call when empty.
  std::string call;
  std::int32_t code = 1;
  std::string message = "scripted failure";
  int httpStatus = 500;
  std::vector<std::string> b3;
  std::chrono::milliseconds delay{60000};
};

// The faults a test has scripted for a service, taken one by one by the calls they match. Safe from
// any thread.
class FaultScript {
 public:
  // Queues `fault` for the next `times` matching calls.
  void Add(const Fault& fault, int times = 1);
  // The first queued fault that matches `call`, removed from the script; else a late answer when
  // every call of that name answers late.
  std::optional<Fault> Take(std::string_view call);
  // From now on every call named `call` takes effect at once and answers only after `delay` (or once
  // slow answers are let go).
  void LateAnswers(std::string call, std::chrono::milliseconds delay);
  void Clear();
  bool Empty() const;

  // Every session expires after this many calls made with it (0: never).
  void ExpireSessionsAfter(int calls);
  int SessionCallLimit() const;

 private:
  mutable std::mutex mutex_;
  std::deque<Fault> faults_;
  std::vector<Fault> lateCalls_;
  int sessionCallLimit_ = 0;
};

}  // namespace services
