// The exchange simulator on the test quote server: every connection logs in, then its requests
// are answered from the simulated market and the instruments of its open pages (its push
// subscription) are pushed at the push interval.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "quote_server/exchange_answers.h"
#include "quote_server/exchange_model.h"
#include "quote_server/quote_server.h"

namespace quote_server {

struct SimulatorSettings {
    SimOptions market;
    int pushIntervalMs = 1000;
    // The login is checked only when a user is given.
    LoginCheck check;
    LoginReply reply = LoginReply::kAccept;
};

class ExchangeSimulator {
  public:
    explicit ExchangeSimulator(const SimulatorSettings& settings);

    const ExchangeModel& model() const { return model_; }
    const ExchangeAnswers& answers() const { return answers_; }
    // Makes the server run the simulator on every connection it accepts.
    void Install(QuoteServer& server);
    // One connection: login, then answers and pushes until the client closes or the server stops.
    void Serve(Connection& connection);

  private:
    SimulatorSettings settings_;
    ExchangeModel model_;
    ExchangeAnswers answers_;
};

// The command line of the simulator program; false with `error` set for a bad argument.
//   --port N  --seed N  --instruments N  --push-ms N  --date YYYYMMDD  --start HH:MM[:SS]
//   --frozen-clock  --user U  --password P  --heartbeat
bool ParseSimulatorArguments(const std::vector<std::string>& args, SimulatorSettings* settings,
                             uint16_t* port, std::string* error);

}  // namespace quote_server
