#include "sim.h"
namespace sim {
void registerDmHandlers(Sim&) {}
} // namespace sim
