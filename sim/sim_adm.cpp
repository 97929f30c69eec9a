#include "sim.h"
namespace sim {
void registerAdmHandlers(Sim&) {}
} // namespace sim
