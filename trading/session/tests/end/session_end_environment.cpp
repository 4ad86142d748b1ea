// The trading test programs have no root that ends the session: once every test has run, the
// session made on first use ends here, before the statics its threads reach are destroyed.
#include <gtest/gtest.h>

#include "trading/session_context.h"

namespace {

class SessionEnd : public ::testing::Environment {
  public:
    void TearDown() override { trading::CurrentSession().End(); }
};

const auto* const kSessionEnd = ::testing::AddGlobalTestEnvironment(new SessionEnd);

}  // namespace
