#pragma once

#include <memory>
#include <string>

#include "backend/kelto/dere_razuredu_client.h"

// The requests only the Kelto client has: consent applicability and the personal-data requests, all
// on the main queue.
namespace backend::kelto {

class ConsentApplicabilityRequestHandler final : public runtime::ServiceRequestHandler<KeltoTraits> {
 public:
  explicit ConsentApplicabilityRequestHandler(const std::shared_ptr<KeltoRuntime>& runtime);

  // The service's answer; false until answered.
  bool response() const { return _response; }

  void SendRequest() override;
  void OnRequestCompletedCallback(RequestStatus status) override;

 private:
  bool _response = false;
};

// A download or removal request of the player's personal data, for one contact.
class DataAccessRequestHandler : public runtime::ServiceRequestHandler<KeltoTraits> {
 public:
  // What tells the two kinds apart.
  struct Kind {
    const char* typeName;
    const char* call;  // "download" or "removal", as the lines name it
    Outcome<DataAccessResponse> (Kelto::Client::*send)(const std::string&, const DataAccessInput&, std::stop_token);
    engine::Event<bool>& (*completed)();
  };

  const std::string& sessionId() const { return _sessionId; }
  const DataAccessInput& dataAccessInput() const { return _dataAccessInput; }
  const DataAccessResponse& response() const { return _response; }

  void SendRequest() override;
  void OnRequestCompletedCallback(RequestStatus status) override;

 protected:
  DataAccessRequestHandler(const Kind& kind, const std::shared_ptr<KeltoRuntime>& runtime, std::string sessionId,
                           DataAccessInput input);

 private:
  const Kind& kind_;
  std::string _sessionId;
  DataAccessInput _dataAccessInput;
  DataAccessResponse _response;
};

class DataDownloadRequestHandler final : public DataAccessRequestHandler {
 public:
  DataDownloadRequestHandler(const std::shared_ptr<KeltoRuntime>& runtime, std::string sessionId,
                             DataAccessInput input);
};

class DataRemovalRequestHandler final : public DataAccessRequestHandler {
 public:
  DataRemovalRequestHandler(const std::shared_ptr<KeltoRuntime>& runtime, std::string sessionId, DataAccessInput input);
};

}  // namespace backend::kelto
