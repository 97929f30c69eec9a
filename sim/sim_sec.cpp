#include "sim.h"
namespace sim {
void registerSecHandlers(Sim&) {}
} // namespace sim
