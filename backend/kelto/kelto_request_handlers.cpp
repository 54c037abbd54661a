/*
 * Sends the consent question and the two personal-data requests, and tells the game how each
 * ended. A send starts its timeout, waits in Invoke for the outcome, stores any answer, sets the
 * status and only then runs the completion callback, which raises the client's event. Download and
 * removal share one handler and differ only in the constant record they are built with.
 */
#include "backend/kelto/kelto_request_handlers.h"

#include "engine/log.h"

namespace backend::kelto {
namespace {

using runtime::CallError;

// Handlers keep a reference to their record, so it must outlive them; hence namespace scope. The
// last entry is the function that returns the event, called when the event is raised.
const DataAccessRequestHandler::Kind kDownload{"DataDownloadRequestHandler", "download",
                                               &Kelto::Client::dataDownloadRequest,
                                               &DereRazureduClient::DataDownloadRequestCompleted};
const DataAccessRequestHandler::Kind kRemoval{"DataRemovalRequestHandler", "removal",
                                              &Kelto::Client::dataRemovalRequest,
                                              &DereRazureduClient::DataRemovalRequestCompleted};

}  // namespace

ConsentApplicabilityRequestHandler::ConsentApplicabilityRequestHandler(const std::shared_ptr<KeltoRuntime>& runtime)
    : ServiceRequestHandler("ConsentApplicabilityRequestHandler", runtime) {}

void ConsentApplicabilityRequestHandler::SendRequest() {
  engine::Console::WriteLine("Sending consent applicability request.");
  auto runtime = TypedRuntime();
  // Without a runtime the default timing applies, and Invoke below then returns a failed outcome,
  // so the callback still runs.
  auto timeout =
      runtime ? runtime->Timing().consentApplicabilityTimeout : runtime::RuntimeTiming{}.consentApplicabilityTimeout;
  StartTimeout(static_cast<int>(timeout.count()));
  auto outcome = Invoke([](Kelto::Client& client, std::stop_token token) { return client.isConsentNeeded(token); });
  if (outcome.ok()) {
    _response = outcome.value();
    SetRequestStatus(RequestStatus::SuccessCompleted);
    engine::Console::WriteLine("Consent applicability request succeeded.");
  } else {
    // Exactly one of the two texts is built: the first for an error the service declared, whose
    // code also decides the status, the second for any other failure, which gives FailedUnknown.
    SetFailure(
        outcome,
        [](const KeltoError& error) {
          return "Consent applicability request failed with " + CodeName(error.code) + " - " + error.msg + ".";
        },
        [](const CallError& error) { return "Consent applicability request failed. Exception: " + error.ToString(); });
  }
  // Both branches must have set the status by now, as it is read back here.
  OnRequestCompletedCallback(Status());
}

void ConsentApplicabilityRequestHandler::OnRequestCompletedCallback(RequestStatus status) {
  bool success = status == RequestStatus::SuccessCompleted;
  // A failed send leaves the stored answer untouched, so the status is checked too: if an earlier
  // send stored true and this one fails, the event still carries false.
  runtime::Raise(DereRazureduClient::ConsentApplicabilityReceivedEvent(), status, success && _response);
}

DataAccessRequestHandler::DataAccessRequestHandler(const Kind& kind, const std::shared_ptr<KeltoRuntime>& runtime,
                                                   std::string sessionId, DataAccessInput input)
    : ServiceRequestHandler(kind.typeName, runtime),
      kind_(kind),
      _sessionId(std::move(sessionId)),
      _dataAccessInput(std::move(input)) {}

void DataAccessRequestHandler::SendRequest() {
  // A std::string, because two C strings cannot be joined with +.
  std::string call = kind_.call;
  engine::Console::WriteLine("Sending data " + call + " request.");
  StartTimeout();
  auto outcome = Invoke([this](Kelto::Client& client, std::stop_token token) {
    // Calls whichever client method the record points to, with the handler's own members as
    // arguments.
    return (client.*kind_.send)(_sessionId, _dataAccessInput, token);
  });
  if (outcome.ok()) {
    _response = outcome.value();
    // A reply that arrives can still be a refusal: with ok false the status is FailedUnknown, yet
    // the response is kept for the caller to read.
    SetRequestStatus(_response.ok ? RequestStatus::SuccessCompleted : RequestStatus::FailedUnknown);
  } else {
    auto title = "Data " + call + " request failed";
    // The lambdas may capture the local title by reference, since SetFailure runs them before it
    // returns.
    SetFailure(
        outcome,
        [&](const KeltoError& error) { return title + " with " + CodeName(error.code) + " - " + error.msg + "."; },
        [&](const CallError& error) { return title + ". Exception: " + error.ToString(); });
  }
  OnRequestCompletedCallback(Status());
}

void DataAccessRequestHandler::OnRequestCompletedCallback(RequestStatus status) {
  runtime::Raise(kind_.completed(), status == RequestStatus::SuccessCompleted);
}

DataDownloadRequestHandler::DataDownloadRequestHandler(const std::shared_ptr<KeltoRuntime>& runtime,
                                                       std::string sessionId, DataAccessInput input)
    : DataAccessRequestHandler(kDownload, runtime, std::move(sessionId), std::move(input)) {}

DataRemovalRequestHandler::DataRemovalRequestHandler(const std::shared_ptr<KeltoRuntime>& runtime,
                                                     std::string sessionId, DataAccessInput input)
    : DataAccessRequestHandler(kRemoval, runtime, std::move(sessionId), std::move(input)) {}

}  // namespace backend::kelto
