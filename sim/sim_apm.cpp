#include "sim.h"
namespace sim {
void registerApmHandlers(Sim&) {}
} // namespace sim
