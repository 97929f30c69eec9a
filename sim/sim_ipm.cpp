#include "sim.h"
namespace sim {
void registerIpmHandlers(Sim&) {}
} // namespace sim
