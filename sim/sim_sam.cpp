#include "sim.h"
namespace sim {
void registerSamHandlers(Sim&) {}
} // namespace sim
