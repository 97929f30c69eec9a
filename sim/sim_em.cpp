#include "sim.h"
namespace sim {
void registerEmHandlers(Sim&) {}
} // namespace sim
