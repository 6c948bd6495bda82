// The support header is header-only; this file keeps it compiled on its own.
#include "PhysicsTestSupport.h"
